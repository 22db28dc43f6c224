#include "core/save_target.h"
#include "core/host_texts.h"

#include "core/stale_temp_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merkalo {

namespace {

constexpr std::string_view kNotAPath = "Bitte wählen Sie einen vollständigen lokalen Dateipfad.";
constexpr std::string_view kFolderUnreachable = "Zielordner nicht zugänglich: ";
constexpr std::string_view kFolderRedirected = "Bitte wählen Sie einen lokalen Ordner ohne Umleitung.";
constexpr std::string_view kFileUnreachable = "Zieldatei nicht zugänglich: ";
constexpr std::string_view kNotWritable = "Bitte wählen Sie eine beschreibbare Datei, keinen Ordner oder Link.";
constexpr std::string_view kFolderChanged = "Der Zielordner hat sich während des Speicherns geändert.";

TargetCheck refuse(std::string_view message, int error_number = 0) {
    std::string text(message);
    if (error_number != 0) text += os_error_text(error_number);
    return {{}, std::move(text)};
}

// Refuses "/", "/a/", "/a//b" and "/a/../b". A NUL byte is refused because the system calls would
// see the path cut off there.
bool clean_form(std::string_view path) {
    if (path.size() < 2 || path.front() != '/' || path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 1;
    while (true) {
        std::size_t slash = path.find('/', start);
        std::string_view piece = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (piece.empty() || piece == "." || piece == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::optional<TargetCheck> folder_entry_refusal(const std::string& entry) {
    struct stat st {};
    // lstat does not follow a link, so a link to a directory is refused as a redirection.
    if (::lstat(entry.c_str(), &st) != 0) return refuse(kFolderUnreachable, errno);
    if (!S_ISDIR(st.st_mode)) return refuse(kFolderRedirected);
    return std::nullopt;
}

std::string_view final_name(std::string_view path) { return path.substr(path.rfind('/') + 1); }

// Takes the descriptor by reference and sets it to -1, so a second call does nothing.
void close_quietly(int& fd) noexcept {
    if (fd >= 0) {
        ::close(fd);  // the descriptor is gone even when close reports an error
        fd = -1;
    }
}

std::string failed(int error_number) { return std::string(texts::save_failed) + os_error_text(error_number); }

int full_sync(int fd) {
    int r;
    do {
#ifdef F_FULLFSYNC
        // On macOS a plain fsync may leave the data in the drive's own cache.
        r = ::fcntl(fd, F_FULLFSYNC);
#else
        r = ::fsync(fd);  // the strongest request this system offers
#endif
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

// Read while the program starts, before any thread could create a file meanwhile; only where the
// system does not report the mask.
const mode_t mask_at_start = [] {
    mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}();

// Before the rename, so that the file never carries the target's name with other bits. A failure
// leaves it private: some file systems (FAT, some network shares) refuse modes they cannot hold.
void give_user_file_access(int fd, const std::string& target) {
    struct stat replaced {};
    if (::lstat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        // The group first, as changing it may clear bits. EPERM where the user is not in that group:
        // the file keeps the user's own group then.
        struct stat own {};
        if (::fstat(fd, &own) == 0 && own.st_gid != replaced.st_gid)
            (void)::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
        ::fchmod(fd, replaced.st_mode & 0777);
    } else {
        ::fchmod(fd, 0666 & ~file_creation_mask());
    }
}

}  // namespace

mode_t file_creation_mask() {
    // Linux reports it since 4.7, without the set-and-restore of umask(2).
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask & 0777);
    }
    return mask_at_start;
}

TargetCheck check_folder(const std::string& folder) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
    if (!resolved) return refuse(kFolderUnreachable, errno);
    std::string canonical(resolved.get());

    // Every entry from the root down to the folder, not following a link at its end.
    if (auto refused = folder_entry_refusal("/")) return *refused;
    for (std::size_t from = 1; canonical.size() > 1;) {
        std::size_t slash = canonical.find('/', from);
        if (auto refused = folder_entry_refusal(canonical.substr(0, slash))) return *refused;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return {std::move(canonical), {}};
}

TargetCheck check_target(std::string_view path) {
    if (!clean_form(path)) return refuse(kNotAPath);

    std::size_t last_slash = path.rfind('/');
    std::string folder(last_slash == 0 ? std::string_view("/") : path.substr(0, last_slash));
    std::string_view name = path.substr(last_slash + 1);

    TargetCheck folder_checked = check_folder(folder);
    if (!folder_checked.ok()) return folder_checked;
    const std::string& canonical = folder_checked.target;

    std::string target = canonical == "/" ? "/" : canonical + "/";
    target += name;

    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) return refuse(kFileUnreachable, errno);
    } else if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) {
        return refuse(kNotWritable);
    }
    return {std::move(target), {}};
}

PendingFile::Created PendingFile::create(std::string target) {
    std::string name = new_temp_file_name();

    std::size_t last_slash = target.rfind('/');
    std::string folder = last_slash == 0 ? "/" : target.substr(0, last_slash);
    PendingFile pending;
    pending.folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (pending.folder_ < 0) return {std::nullopt, errno};
    // What a killed save left here before.
    remove_stale_temp_files(pending.folder_, {static_cast<std::int64_t>(std::time(nullptr))});
    int fd;
    do {
        fd = ::openat(pending.folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {std::nullopt, errno};  // errno is read before `pending` closes the folder
    pending.file_ = fd;
    pending.path_ = target.substr(0, last_slash + 1) + name;
    pending.target_ = std::move(target);
    return {std::move(pending), 0};
}

// The members start from their defaults, so the cleanup inside the assignment finds nothing to do.
PendingFile::PendingFile(PendingFile&& other) noexcept { *this = std::move(other); }

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        cleanup();
        target_ = std::exchange(other.target_, {});
        path_ = std::exchange(other.path_, {});
        file_ = std::exchange(other.file_, -1);
        folder_ = std::exchange(other.folder_, -1);
    }
    return *this;
}

void PendingFile::cleanup() noexcept {
    close_quietly(file_);
    if (!path_.empty()) {
        // By the folder it was made in: still found when that folder was renamed meanwhile.
        std::string name(final_name(path_));
        if (folder_ >= 0) {
            ::unlinkat(folder_, name.c_str(), 0);
        } else {
            ::unlink(path_.c_str());
        }
        path_.clear();
    }
    // Closed last, since unlinkat above needs it.
    close_quietly(folder_);
}

std::optional<std::string> PendingFile::commit(FileAccess access) {
    // Whatever fails below, the temporary file goes when this returns; after the rename there is
    // none left to delete.
    struct CleanupOnReturn {
        PendingFile& pending;
        ~CleanupOnReturn() { pending.cleanup(); }
    } cleanup_on_return{*this};

    if (access == FileAccess::UserFile) give_user_file_access(file_, target_);
    if (int error_number = full_sync(file_)) return failed(error_number);
    int closed = ::close(file_);
    int close_error = closed == 0 ? 0 : errno;
    file_ = -1;
    // EINTR leaves the descriptor closed with the data already synced.
    if (closed != 0 && close_error != EINTR) return failed(close_error);

    TargetCheck again = check_target(target_);
    if (!again.ok()) return again.message;
    if (again.target != target_) return std::string(kFolderChanged);
    if (::rename(path_.c_str(), target_.c_str()) != 0) return failed(errno);
    path_.clear();
    return std::nullopt;
}

void start_writeback(int file, std::uint64_t offset, std::size_t length) noexcept {
#ifdef SYNC_FILE_RANGE_WRITE
    // Errors show again at the final sync, which is what decides.
    ::sync_file_range(file, static_cast<off64_t>(offset), static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)file, (void)offset, (void)length;
#endif
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. After an
// error, part of the block may already be in the file.
std::optional<std::string> write_block(int file, std::span<const std::uint8_t> block) {
    const std::uint8_t* at = block.data();
    std::size_t left = block.size();
    while (left > 0) {
        std::size_t step = left < static_cast<std::size_t>(INT_MAX) ? left : static_cast<std::size_t>(INT_MAX);
        ssize_t n = ::write(file, at, step);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(errno);
        }
        // Going on after a zero would repeat the same call without progress.
        if (n == 0) return std::string(texts::save_failed) + "failed to write whole buffer";
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

}  // namespace merkalo
