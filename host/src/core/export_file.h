#pragma once
// One file of an export: written to a temporary file in the chosen folder, synced, then given a
// name that nothing there has yet, never replacing a file. Whatever fails, no temporary file is
// left. Knows nothing of commands or locks.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/sha256.h"

namespace merkalo {

class ExportFile {
public:
    struct Created;
    // A temporary file in the folder open as `folder` (a directory descriptor the caller keeps
    // open while this file lives).
    static Created create(int folder);
    ExportFile(ExportFile&& other) noexcept;
    ExportFile& operator=(ExportFile&& other) = delete;
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;
    ~ExportFile() { cleanup(); }

    // Appends the block and adds it to the digest; the failure's text when the write fails.
    std::optional<std::string> write(std::span<const std::uint8_t> block);
    std::uint64_t written() const { return written_; }
    // The SHA-256 of everything written, 64 lower-case hex digits; once.
    std::string digest() { return hash_->hex(); }

    // Readable as the user's new files are, synced, then put in place under `name`, or, when that
    // is taken, under the first of "name (2)", "name (3)", ... that is free. The name it got, or
    // the failure's text; either way the temporary file is gone afterwards.
    struct Placed {
        std::string name;
        std::string message;  // empty when placed
    };
    Placed place(const std::string& name);

    // Closes and deletes the temporary file; never fails.
    void cleanup() noexcept;

private:
    ExportFile() = default;
    int folder_ = -1;  // not owned
    int file_ = -1;
    std::string temp_name_;  // empty once placed or cleaned up
    std::uint64_t written_ = 0;
    std::unique_ptr<Sha256> hash_ = std::make_unique<Sha256>();
};

struct ExportFile::Created {
    std::optional<ExportFile> file;
    int error = 0;
};

// How many numbered names are tried before the export gives up on a name.
inline constexpr unsigned kMaxNameTries = 10'000;

}  // namespace merkalo
