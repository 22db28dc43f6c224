#pragma once
// The file-system half of a save: may this path be written, the temporary file beside it,
// throwing that file away, and putting it in place of the target with one atomic rename.
// Paths are byte strings; no encoding is assumed. Knows nothing of commands or locks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace merkalo {

// The system's description of an error number: "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

struct TargetCheck {
    std::string target;   // canonical target path when accepted
    std::string message;  // German refusal, empty when accepted
    bool ok() const { return message.empty(); }
};

// Form of the path, canonical folder without links, every folder entry a directory,
// the target absent or a regular file with a write bit.
TargetCheck check_target(std::string_view path);

struct TempFile {
    std::string temp_path;  // beside the target, name beginning with a dot
    int file = -1;          // open for writing only
    int folder = -1;        // the folder the file was created in, so it can be deleted even
                            // when that folder is renamed while the save runs
    int error = 0;          // errno when nothing could be created
};

// Creates ".merkalobilder-<pid>-<nanoseconds>.tmp" beside the target, exclusively, mode 0600,
// after removing the stale ones of killed saves there (remove_stale_temp_files).
TempFile open_temp_file(const std::string& target);

// Closes what is open and deletes the temporary file; never fails, never touches the target.
void discard(std::string& temp_path, int& file, int& folder) noexcept;

// Full sync, close, the target checked again and compared, one rename. On success the
// temporary path is emptied; on failure the temporary file has been deleted and the message
// is returned.
std::optional<std::string> commit(const std::string& target, std::string& temp_path, int& file, int& folder);

// Appends the whole block at the end; on failure "Speichern fehlgeschlagen: " + the error text.
std::optional<std::string> write_block(int file, std::span<const std::uint8_t> block);

}  // namespace merkalo
