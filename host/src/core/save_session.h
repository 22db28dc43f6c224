#pragma once
// The one save session of the process: the slot, its two locks and the work of the four
// save commands. Replies are the commands' final answers.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "core/command.h"
#include "core/save_dialog.h"
#include "core/save_kind.h"
#include "core/save_target.h"

namespace merkalo {

inline constexpr std::size_t kMaxSaveBlock = 67'108'864;  // 64 MiB
inline constexpr std::size_t kSaveTailSize = 64;

// Owns its temporary file: destroying a session that was not committed deletes the file.
struct SaveSession {
    std::string target;  // canonical path of the file to create or replace
    PendingFile temp;
    std::array<std::uint8_t, kSaveTailSize> tail{};
    std::size_t tail_size = 0;
    std::uint64_t written = 0;
    SaveKind kind = SaveKind::Pdf;
};

// Appends one block to the temporary file; returns the reply text on failure. Replaceable
// so that tests can reach the size limits without writing gigabytes.
using BlockWriter = std::function<std::optional<std::string>(int file, std::span<const std::uint8_t> block)>;

class SaveSessions {
public:
    SaveSessions();
    explicit SaveSessions(BlockWriter writer);
    ~SaveSessions();
    SaveSessions(const SaveSessions&) = delete;
    SaveSessions& operator=(const SaveSessions&) = delete;

    CommandReply begin(SaveKind kind, SaveDialog& dialog);
    CommandReply chunk(std::span<const std::uint8_t> block);
    // A block over the limit whose bytes were never kept.
    CommandReply refuse_oversized_block();
    CommandReply finish();
    CommandReply abort();
    // The application is exiting: discard any open session; no session is stored afterwards.
    void exit_cleanup();

private:
    BlockWriter writer_;
    std::mutex session_lock_;
    std::mutex begin_lock_;
    std::optional<SaveSession> slot_;
    bool exited_ = false;
};

}  // namespace merkalo
