#pragma once
// The recovery copy of the open project, kept in the application's data folder while the project
// has unsaved changes. The interface names no path: the store owns one folder, takes a lock on it
// for the life of the process, and keeps
//   copy/description.json   the small description the interface rewrites (atomically)
//   copy/photos/<sha256>    each photo's (and the logo's and each plan's) bytes, written once and
//                           named by their digest
// Every entry is reached from the folder's descriptor without following links. A copy that
// cannot be read, whatever its form, is moved whole to set-aside-<time>, never deleted; the
// store deletes only files it made itself.
// Knows nothing of the toolkit; every operation takes the store's own lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "core/command.h"
#include "core/data_folder.h"

namespace merkalo {

inline constexpr std::uint64_t kMaxRecoveryPhoto = 33'554'432;     // 32 MiB, a photo's and a plan's limit
inline constexpr std::size_t kMaxRecoveryPiece = 16'777'216;       // 16 MiB per call, either way
inline constexpr std::size_t kMaxRecoveryDescription = 16'777'216;  // as a project's description
inline constexpr std::size_t kMaxRecoveryPhotos = 500;              // a project's photos
inline constexpr std::size_t kMaxRecoveryPlans = 10;                // and its plans, besides the logo

// What discarding the copy does with its photos.
enum class RecoveryPhotos { Keep, Delete };

class RecoveryStore {
public:
    // `folder` (in the data folder, which is made when missing) is created when missing; empty
    // keeps nothing. Without the lock (another process holds it) nothing is kept either, and
    // nothing is offered. A folder that cannot be used keeps nothing and says why; one where
    // the copy's folders cannot be made says why and tries again at each write.
    explicit RecoveryStore(std::string folder);
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    bool kept() const { return static_cast<bool>(lock_); }

    // {"kept": bool, "found": bool}: whether this process keeps the copy, whether one (or
    // something in its place) is there; with "fault": why the copy cannot be kept or written,
    // when it cannot.
    CommandReply status();
    // One photo in pieces: begin with its size, the pieces in order, end yields {"sha256": hex}.
    CommandReply begin_photo(std::uint64_t size);
    CommandReply photo_piece(std::span<const std::uint8_t> piece);
    CommandReply end_photo();
    // Replaces the description; every photo and plan it names must be there. Those it no longer
    // names go.
    CommandReply write_description(std::span<const std::uint8_t> json);
    // Refused as damaged unless the copy's folders, the description and every photo it names
    // are what the store writes.
    CommandReply read_description();
    // Up to kMaxRecoveryPiece bytes from `offset`; reading from 0 first checks the whole file
    // against its name.
    CommandReply read_photo(const std::string& sha256, std::uint64_t offset);
    // The copy is gone (no description); kept photos stay for the next description to name again.
    CommandReply discard(RecoveryPhotos photos);
    // The copy, whatever its form, moved whole to set-aside-<time>.
    CommandReply set_aside();
    // The application exits: a photo half taken over is deleted.
    void exit_cleanup();
    // The photo's bytes arrived in part only (the interface went away meanwhile).
    void abort_photo();

private:
    struct Upload;
    struct CopyFolders {
        OwnedFd copy, photos;
        std::string refused;  // the reason when they could not be had
    };
    void abort_upload_locked();
    bool copy_found();
    // The copy's folders for writing, made when missing; damage in their place is set aside.
    CopyFolders prepare_copy_folders();
    std::optional<std::string> set_aside_locked();  // the reason when the copy could not be moved
    CommandReply write_failed(std::string reason);
    void tidy();

    std::mutex mutex_;
    OwnedFd folder_;  // the store's folder, opened from the data folder without following a link
    OwnedFd lock_;
    std::string fault_;  // why the copy cannot be kept or was not written last time
    std::unique_ptr<Upload> upload_;
};

}  // namespace merkalo
