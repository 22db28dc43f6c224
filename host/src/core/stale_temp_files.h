#pragma once
// Temporary files of saves whose process was killed or crashed: found by their exact name in a
// target's folder and removed at the next save there, unless anything may still write them.
// Knows nothing of commands or locks.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merkalo {

// The process id in a temporary file's name (".merkalobilder-<pid>-<nanoseconds>.tmp", the
// numbers in decimal as written), or nothing when the name is not exactly of that form.
std::optional<long> temp_file_pid(std::string_view name);

// A new name of that form for this process, told apart by the clock's nanoseconds.
std::string new_temp_file_name();

// Whether a process with this id runs on this machine, also one of another user.
bool process_running(long pid);

inline constexpr std::int64_t kStaleAfterSeconds = 24 * 60 * 60;

struct StaleRule {
    std::int64_t now = 0;  // seconds since 1970
    std::function<bool(long pid)> running = process_running;
};

// Removes from the folder open as `folder` every regular file whose name is of the form above,
// whose process is not running here and that has not been modified for at least a day: a file
// of a save still going on, here or on another machine sharing the folder, grows meanwhile.
// Links and folders are never followed or removed. Returns the names removed; never fails.
std::vector<std::string> remove_stale_temp_files(int folder, const StaleRule& rule);

}  // namespace merkalo
