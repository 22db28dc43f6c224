#pragma once
// The file-system half of a save: may this path be written, and the temporary file beside it
// that is either thrown away or put in place of the target with one atomic rename.
// Paths are byte strings; no encoding is assumed. Knows nothing of commands or locks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "core/error_text.h"  // ends the texts of failed writes

namespace merkalo {

struct TargetCheck {
    std::string target;   // canonical target path when accepted
    std::string message;  // German refusal, empty when accepted
    bool ok() const { return message.empty(); }
};

// The folder resolved to its canonical path (in `target`), every entry on it a directory.
TargetCheck check_folder(const std::string& folder);

// Form of the path, canonical folder without links, every folder entry a directory,
// the target absent or a regular file with a write bit.
TargetCheck check_target(std::string_view path);

// Who may read a committed file.
enum class FileAccess {
    Owner,     // 0600: the program's own data
    UserFile,  // as any program makes a user's file: a new one 0666 less the file-creation mask,
               // a replaced one keeps its permission bits and, where the user may set it, its group
};

// The temporary file of one write, beside the target it belongs to: created exclusively, written,
// then either renamed onto that target by commit() or deleted. Dropping it uncommitted deletes it;
// cleanup() is safe to call at any point and any number of times.
class PendingFile {
public:
    struct Created;
    // Creates ".merkalobilder-<pid>-<nanoseconds>.tmp" beside `target` (a canonical path from
    // check_target), exclusively, mode 0600, after removing the stale ones of killed saves there
    // (remove_stale_temp_files).
    static Created create(std::string target);
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { cleanup(); }

    int file() const { return file_; }                     // open for writing only
    const std::string& path() const { return path_; }      // empty once committed or cleaned up
    const std::string& target() const { return target_; }

    // Closes what is open and deletes the temporary file; never fails, never touches the target.
    void cleanup() noexcept;

    // The permission bits for `access`, full sync, close, the target checked again and compared,
    // one rename. On success the file is the target; on failure it has been deleted and the
    // message is returned. The file stays 0600 until it is complete.
    std::optional<std::string> commit(FileAccess access = FileAccess::Owner);

private:
    PendingFile() = default;  // holds nothing

    std::string target_;
    std::string path_;  // beside the target, name beginning with a dot
    int file_ = -1;
    int folder_ = -1;   // the folder the file was created in, so it can be deleted even when
                        // that folder is renamed while the save runs
};

// The pending file, or the errno of why none could be created.
struct PendingFile::Created {
    std::optional<PendingFile> file;
    int error = 0;
};

// The process's file-creation mask, read without changing it (umask(2) can only set it, which
// would race with other threads creating files).
mode_t file_creation_mask();

// Asks the system to start putting this range of the file on the disk now, without waiting:
// the final sync then has little left. Only a hint; where it is not offered nothing happens.
void start_writeback(int file, std::uint64_t offset, std::size_t length) noexcept;

// Appends the whole block at the end; on failure "Speichern fehlgeschlagen: " + the error text.
std::optional<std::string> write_block(int file, std::span<const std::uint8_t> block);

}  // namespace merkalo
