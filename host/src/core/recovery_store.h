#pragma once
// The recovery copy of the open project, kept in the application's data folder while the project
// has unsaved changes. The interface names no path: the store owns one folder, takes a lock on it
// for the life of the process, and keeps
//   copy/description.json   the small description the interface rewrites (atomically)
//   copy/photos/<sha256>    each photo's bytes, written once and named by their digest
// A copy the interface found damaged is renamed to set-aside-<time>, never deleted.
// Knows nothing of the toolkit; every operation takes the store's own lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "core/command.h"

namespace merkalo {

inline constexpr std::uint64_t kMaxRecoveryPhoto = 33'554'432;     // 32 MiB, a photo's limit
inline constexpr std::size_t kMaxRecoveryPiece = 16'777'216;       // 16 MiB per call, either way
inline constexpr std::size_t kMaxRecoveryDescription = 16'777'216;  // as a project's description
inline constexpr std::size_t kMaxRecoveryParts = 501;               // 500 photos and the logo

class RecoveryStore {
public:
    // `folder` is created when missing; empty keeps nothing. Without the lock (another process
    // holds it) nothing is kept either, and nothing is offered.
    explicit RecoveryStore(std::string folder);
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    bool kept() const { return lock_ >= 0; }
    const std::string& folder() const { return folder_; }

    // {"kept": bool, "found": bool}: whether this process keeps the copy, whether one is there.
    CommandReply status();
    // One photo in pieces: begin with its size, the pieces in order, end yields {"sha256": hex}.
    CommandReply begin_photo(std::uint64_t size);
    CommandReply photo_piece(std::span<const std::uint8_t> piece);
    CommandReply end_photo();
    // Replaces the description; every photo it names must be there. Photos it no longer names go.
    CommandReply write_description(std::span<const std::uint8_t> json);
    CommandReply read_description();
    // Up to kMaxRecoveryPiece bytes from `offset`; reading from 0 first checks the whole file
    // against its name.
    CommandReply read_photo(const std::string& sha256, std::uint64_t offset);
    // The copy is gone (no description); the photos stay when `keep_photos` (the next
    // description names them again).
    CommandReply discard(bool keep_photos);
    CommandReply set_aside();
    // The application exits: a photo half taken over is deleted.
    void exit_cleanup();
    // The photo's bytes arrived in part only (the interface went away meanwhile).
    void abort_photo();

private:
    struct Upload;
    void abort_upload_locked();
    std::string copy_folder() const { return folder_ + "/copy"; }
    std::string photos_folder() const { return folder_ + "/copy/photos"; }
    std::string description_path() const { return folder_ + "/copy/description.json"; }
    std::string prepare_copy_folders();  // empty on success, else the reply text
    void tidy();

    std::mutex mutex_;
    std::string folder_;  // canonical
    int lock_ = -1;
    std::unique_ptr<Upload> upload_;
};

}  // namespace merkalo
