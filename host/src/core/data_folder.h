#pragma once
// Entries of the application's own data folder, each reached by name from its folder's open
// descriptor: a link is never followed, a file is opened only once it has been seen to be a
// regular file, and never in a way that could wait (a FIFO or a device put in a file's place is
// refused, not opened for good). Knows nothing of commands or of what the entries mean.
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace merkalo {

// An open descriptor, closed with the object; movable.
class OwnedFd {
public:
    explicit OwnedFd(int fd = -1) noexcept : fd_(fd) {}
    ~OwnedFd() { reset(); }
    OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() noexcept;
    void reset() noexcept;

private:
    int fd_;
};

// What a name in a folder is, the name's own entry, not what a link points to.
enum class EntryKind { Missing, Folder, File, Other };
// Other also when the entry cannot be looked at.
EntryKind entry_kind(int folder, const std::string& name);

// A descriptor, or the errno that refused it. `not_regular`: the entry is there but no regular
// file (a link, a folder, a FIFO, a device), so it was not opened.
struct Opened {
    OwnedFd fd;
    int error = 0;
    bool not_regular = false;
};

// The folder `name` in `folder`; a link in its place fails (ELOOP or ENOTDIR).
Opened open_folder(int folder, const std::string& name);
// The same, made first (mode 0700) when it is missing.
Opened make_folder(int folder, const std::string& name);
// The regular file `name` in `folder`, with `flags` (O_RDONLY, or O_RDWR | O_CREAT for one
// made when missing, mode 0600).
Opened open_regular(int folder, const std::string& name, int flags);

// The names in the folder, "." and ".." left out.
std::vector<std::string> names_in(int folder);
// Makes the folder's new or renamed entries durable.
void sync_folder(int folder);
// The whole block written at the current position; 0 or the errno.
int write_all(int file, std::span<const std::uint8_t> bytes);
// Up to `length` bytes from `offset`; fewer only at the end of the file or on an error.
std::size_t read_at(int file, std::uint8_t* into, std::size_t length, std::uint64_t offset);

// A new file of a folder: created exclusively under a temporary name
// (".merkalobilder-<pid>-<nanoseconds>.tmp", mode 0600), written, then synced and renamed to
// its own name in the same folder, or deleted. Dropping it uncommitted deletes it.
class NewFileIn {
public:
    explicit NewFileIn(int folder);
    NewFileIn() = default;
    NewFileIn(NewFileIn&&) noexcept = default;
    NewFileIn& operator=(NewFileIn&& other) noexcept;
    ~NewFileIn() { cleanup(); }

    bool is_open() const { return static_cast<bool>(file_); }
    int error() const { return error_; }
    int file() const { return file_.get(); }
    // Synced and renamed to `name`; 0, or the errno after the temporary file was deleted.
    int commit(const std::string& name);
    void cleanup() noexcept;

private:
    OwnedFd folder_;
    OwnedFd file_;
    std::string name_;
    int error_ = 0;
};

}  // namespace merkalo
