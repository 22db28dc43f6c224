/*
 * Names the temporary files of saves and clears away those whose process is gone. The name carries
 * the writer's process id, which the sweep reads back and tests, so the building and the parsing
 * of names must agree on one form. The sweep collects matching names first and looks at type and
 * age just before each deletion; a step that fails leaves the file where it is.
 */
#include "core/stale_temp_files.h"

#include <cerrno>
#include <climits>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merkalo {
namespace {

constexpr std::string_view kPrefix = ".merkalobilder-";
constexpr std::string_view kSuffix = ".tmp";

// A decimal number as std::to_string writes it: digits only, no leading zero but for "0".
bool plain_decimal(std::string_view digits, std::size_t max_digits) {
    if (digits.empty() || digits.size() > max_digits) return false;
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    return digits.size() == 1 || digits.front() != '0';
}

}  // namespace

std::string new_temp_file_name() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned __int128 nanos = 0;  // 0 when the clock reads earlier than 1970
    if (now.tv_sec >= 0) nanos = static_cast<unsigned __int128>(now.tv_sec) * 1'000'000'000u + static_cast<unsigned>(now.tv_nsec);
    std::string digits;
    // Runs at least once, so a count of 0 gives "0", which plain_decimal accepts.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(nanos % 10)));
        nanos /= 10;
    } while (nanos != 0);
    return ".merkalobilder-" + std::to_string(::getpid()) + "-" + digits + ".tmp";
}

std::optional<long> temp_file_pid(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
    // Cannot wrap below zero: the prefix ends in a dash, which the suffix lacks, so the two never
    // overlap in a name.
    std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // Splits at the first dash; a further one lands in `nanos` and fails the digit check.
    std::size_t dash = middle.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view pid = middle.substr(0, dash), nanos = middle.substr(dash + 1);
    // The clock's count is a 128-bit number: at most 39 digits.
    if (!plain_decimal(pid, 10) || !plain_decimal(nanos, 39)) return std::nullopt;
    long value = 0;
    for (char c : pid) value = value * 10 + (c - '0');
    if (value < 1 || value > INT_MAX) return std::nullopt;
    return value;
}

bool process_running(long pid) {
    // kill() takes 0 and negative numbers as process groups, so they must not reach it.
    if (pid < 1 || pid > INT_MAX) return false;
    // EPERM: it runs, under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::vector<std::string> remove_stale_temp_files(int folder, const StaleRule& rule) {
    std::vector<std::string> removed;
    // A descriptor of its own, since closedir() closes it while `folder` stays open for the
    // caller.
    int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return removed;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return removed;
    }
    std::vector<std::string> candidates;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (auto pid = temp_file_pid(name); pid && !rule.running(*pid)) candidates.emplace_back(name);
    }
    for (const std::string& name : candidates) {
        struct stat st {};
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // 86399 seconds of age keeps the file, 86400 lets it go; a modification time in the future
        // gives a negative age and keeps it.
        if (rule.now - static_cast<std::int64_t>(st.st_mtime) < kStaleAfterSeconds) continue;
        if (::unlinkat(::dirfd(dir), name.c_str(), 0) == 0) removed.push_back(name);
    }
    ::closedir(dir);
    return removed;
}

}  // namespace merkalo
