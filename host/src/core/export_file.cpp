/*
 * Writes one exported file under a temporary name and gives it its final name only once it is
 * complete. create opens it, write appends blocks while keeping hash and byte count in step, and
 * place syncs, closes and names it. An existing file is never replaced: a taken name leads to the
 * next numbered one. Whatever fails in place, the temporary file is removed.
 */
#include "core/export_file.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/export_names.h"
#include "core/host_texts.h"
#include "core/save_target.h"
#include "core/stale_temp_files.h"

namespace merkalo {

namespace {

std::string failed(int error_number) { return std::string(texts::save_failed) + os_error_text(error_number); }

// On Apple systems fsync may leave data in the drive's own cache; F_FULLFSYNC asks the drive to
// flush that too.
int sync_fully(int fd) {
    int r;
    do {
#ifdef F_FULLFSYNC
        r = ::fcntl(fd, F_FULLFSYNC);
#else
        r = ::fsync(fd);
#endif
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

// Gives the file `to` unless that name exists: 0, EEXIST, or another errno. Where the file system
// cannot rename without replacing, a hard link does the same and the temporary name goes after.
int put_without_replacing(int folder, const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These three say that the kernel or file system lacks the operation, so the link below is
    // tried. Any other errno, EEXIST included, is the answer itself.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
    // linkat fails with EEXIST when `to` is taken, so this way cannot overwrite a file either.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return errno;
    ::unlinkat(folder, from.c_str(), 0);
    return 0;
}

}  // namespace

ExportFile::Created ExportFile::create(int folder) {
    ExportFile made;
    // The folder descriptor is borrowed, not duplicated: the caller must keep it open until the
    // file has been placed or cleaned up.
    made.folder_ = folder;
    std::string name = new_temp_file_name();
    int fd;
    do {
        fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {std::nullopt, errno};
    made.file_ = fd;
    made.temp_name_ = std::move(name);
    return {std::move(made), 0};
}

ExportFile::ExportFile(ExportFile&& other) noexcept
    : folder_(other.folder_),
      file_(std::exchange(other.file_, -1)),
      temp_name_(std::exchange(other.temp_name_, {})),
      written_(other.written_),
      hash_(std::move(other.hash_)) {}

std::optional<std::string> ExportFile::write(std::span<const std::uint8_t> block) {
    if (auto error = write_block(file_, block)) return error;
    // Reached only after the whole block was written, so a failed block is neither hashed nor
    // counted.
    hash_->update(block);
    written_ += block.size();
    return std::nullopt;
}

ExportFile::Placed ExportFile::place(const std::string& name) {
    // Covers every return below. After success, descriptor and temporary name are already cleared,
    // so it does nothing.
    struct CleanupOnReturn {
        ExportFile& file;
        ~CleanupOnReturn() { file.cleanup(); }
    } cleanup_on_return{*this};

    ::fchmod(file_, 0666 & ~file_creation_mask());
    if (int error = sync_fully(file_)) return {{}, failed(error)};
    int closed = ::close(file_);
    int close_error = closed == 0 ? 0 : errno;
    // Cleared even when close failed, since closing the number again could hit a descriptor opened
    // elsewhere in the meantime.
    file_ = -1;
    if (closed != 0 && close_error != EINTR) return {{}, failed(close_error)};

    for (unsigned n = 1; n <= kMaxNameTries; ++n) {
        std::string candidate = numbered_name(name, n);
        int error = put_without_replacing(folder_, temp_name_, candidate);
        if (error == 0) {
            temp_name_.clear();
            return {std::move(candidate), {}};
        }
        // Only a taken name is worth another try; a full disk, say, would fail for every
        // candidate.
        if (error != EEXIST) return {{}, failed(error)};
    }
    return {{}, failed(EEXIST)};
}

void ExportFile::cleanup() noexcept {
    if (file_ >= 0) {
        ::close(file_);
        file_ = -1;
    }
    if (!temp_name_.empty()) {
        ::unlinkat(folder_, temp_name_.c_str(), 0);
        temp_name_.clear();
    }
}

}  // namespace merkalo
