/*
 * Opens, lists, reads and writes entries relative to an open folder descriptor, so a path is not
 * resolved again between steps. Opening a file looks at the entry first, opens it without
 * following a link, then checks the open descriptor once more. NewFileIn builds on the same
 * helpers: its constructor makes a temporary file, the caller writes to it, and commit syncs it
 * and gives it its name. Failures come back as errno values, not as exceptions.
 */
#include "core/data_folder.h"
#include "core/stale_temp_files.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merkalo {

namespace {

// O_NONBLOCK lets the open of a FIFO return instead of waiting for its other end, and O_NOCTTY
// keeps a terminal from becoming the process's controlling one.
constexpr int kNoFollow = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int retry_open(int folder, const std::string& name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::openat(folder, name.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

Opened refused(int error) { return {OwnedFd(), error, false}; }


}  // namespace

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
    // Without this test, assigning an object to itself would close the very descriptor it is meant
    // to keep.
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int OwnedFd::release() noexcept { return std::exchange(fd_, -1); }

void OwnedFd::reset() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

EntryKind entry_kind(int folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? EntryKind::Missing : EntryKind::Other;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    return EntryKind::Other;
}

Opened open_folder(int folder, const std::string& name) {
    int fd = retry_open(folder, name, O_RDONLY | O_DIRECTORY | kNoFollow);
    if (fd < 0) return refused(errno);
    return {OwnedFd(fd), 0, false};
}

Opened make_folder(int folder, const std::string& name) {
    // EEXIST does not tell what the existing entry is; open_folder then refuses it unless it is a
    // real folder.
    if (::mkdirat(folder, name.c_str(), 0700) != 0 && errno != EEXIST) return refused(errno);
    return open_folder(folder, name);
}

Opened open_regular(int folder, const std::string& name, int flags) {
    EntryKind kind = entry_kind(folder, name);
    if (kind == EntryKind::Missing && !(flags & O_CREAT)) return refused(ENOENT);
    if (kind != EntryKind::Missing && kind != EntryKind::File) return {OwnedFd(), 0, true};
    // Looked at again once open: the entry may have been replaced meanwhile.
    OwnedFd fd(retry_open(folder, name, flags | kNoFollow, 0600));
    // ELOOP means a link took the name after the first look, so it is reported like a link seen at
    // once: as not regular, with no errno.
    if (!fd) return errno == ELOOP ? Opened{OwnedFd(), 0, true} : refused(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return refused(errno);
    if (!S_ISREG(st.st_mode)) return {OwnedFd(), 0, true};
    return {std::move(fd), 0, false};
}

std::vector<std::string> names_in(int folder) {
    std::vector<std::string> names;
    // Opening "." gives a descriptor with a reading position of its own, so each listing starts at
    // the beginning, and closedir closes this one and not the caller's `folder`.
    int listing = retry_open(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
}

void sync_folder(int folder) {
    while (::fsync(folder) != 0 && errno == EINTR) {
    }
}

int write_all(int file, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // One call writes at most INT_MAX bytes; the loop carries on with the rest, as it does
        // after a short write.
        ssize_t n = ::write(file, at, left < static_cast<std::size_t>(INT_MAX) ? left : static_cast<std::size_t>(INT_MAX));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // A write that takes nothing and reports no error would otherwise keep this loop running
        // forever.
        if (n == 0) return EIO;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

std::size_t read_at(int file, std::uint8_t* into, std::size_t length, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < length) {
        // pread leaves the descriptor's own position alone, so reads here do not disturb a
        // write_all on the same file.
        ssize_t n = ::pread(file, into + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

NewFileIn::NewFileIn(int folder) {
    // A duplicate of its own lets this object rename or delete its file even after the caller has
    // closed `folder`.
    folder_ = OwnedFd(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!folder_) {
        error_ = errno;
        return;
    }
    name_ = new_temp_file_name();
    file_ = OwnedFd(retry_open(folder_.get(), name_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file_) {
        error_ = errno;
        // The name may belong to a file that already existed (O_EXCL fails with EEXIST); with it
        // cleared, cleanup cannot delete that file.
        name_.clear();
        folder_.reset();
    }
}

NewFileIn& NewFileIn::operator=(NewFileIn&& other) noexcept {
    if (this != &other) {
        cleanup();
        folder_ = std::move(other.folder_);
        file_ = std::move(other.file_);
        name_ = std::exchange(other.name_, {});
        error_ = other.error_;
    }
    return *this;
}

void NewFileIn::cleanup() noexcept {
    file_.reset();
    if (!name_.empty() && folder_) ::unlinkat(folder_.get(), name_.c_str(), 0);
    name_.clear();
    folder_.reset();
}

// The order matters: the data is synced before the rename, so the final name never stands for
// contents not yet synced. The rename replaces an existing file of that name. The folder itself is
// not synced here; a caller that needs the new name to be durable calls sync_folder afterwards.
int NewFileIn::commit(const std::string& name) {
    int error = 0;
    while (::fsync(file_.get()) != 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
    }
    // EINTR leaves the descriptor closed with the data already synced.
    if (error == 0 && ::close(file_.release()) != 0 && errno != EINTR) error = errno;
    if (error == 0 && ::renameat(folder_.get(), name_.c_str(), folder_.get(), name.c_str()) != 0) error = errno;
    // The temporary name no longer exists after the rename, so cleanup must not try to delete it.
    if (error == 0) name_.clear();
    cleanup();
    return error;
}

}  // namespace merkalo
