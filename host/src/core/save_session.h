#pragma once
// The one save session of the process: the slot, its two locks and the work of the four
// save commands. Replies are the commands' final answers.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "core/chosen_files.h"
#include "core/command.h"
#include "core/last_saved.h"
#include "core/current_file.h"
#include "core/recent_files.h"
#include "core/save_dialog.h"
#include "core/save_folders.h"
#include "core/save_kind.h"
#include "core/text_file_check.h"
#include "core/save_target.h"

namespace merkalo {

inline constexpr std::size_t kMaxSaveBlock = 67'108'864;  // 64 MiB
inline constexpr std::size_t kSaveTailSize = 64;
// Blocks that may arrive ahead of one still missing; the page keeps no more than this in flight.
inline constexpr std::size_t kMaxWaitingBlocks = 8;

// A block that arrived before the ones in front of it, with the call it answers once written.
struct WaitingBlock {
    BodyBytes bytes;
    ReplyFn reply;
};

// Owns its temporary file: destroying a session that was not committed deletes the file.
struct SaveSession {
    PendingFile temp;  // beside the canonical path of the file to create or replace
    std::array<std::uint8_t, kSaveTailSize> tail{};
    std::size_t tail_size = 0;
    std::uint64_t written = 0;
    SaveKind kind = SaveKind::Pdf;
    TextFileCheck text{};  // fed only for a text file
    std::map<std::uint64_t, WaitingBlock> waiting{};  // by offset, all beyond `written`
};

// What the page asks for when a save begins.
struct SaveRequest {
    SaveKind kind = SaveKind::Pdf;
    std::string proposed_name;  // as the page proposes it, cleaned here; empty: none
    // Into the current file without asking, as long as its target checks pass; the dialog
    // otherwise. Refused while there is no current file.
    bool in_place = false;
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

    CommandReply begin(SaveKind kind, SaveDialog& dialog) {
        SaveRequest request;
        request.kind = kind;
        return begin(request, dialog);
    }
    CommandReply begin(const SaveRequest& request, SaveDialog& dialog);
    // Checks one block and appends it at the end of what has been written.
    CommandReply chunk(std::span<const std::uint8_t> block);
    // The block that belongs at `offset`, answered once it is in the file: several may be on their
    // way at once and arrive in any order. One that comes before the blocks in front of it waits
    // for them; an offset already written or taken, or too many waiting, ends the session.
    void chunk_at(std::uint64_t offset, BodyBytes block, ReplyFn reply);
    // A block over the limit whose bytes were never kept, or one whose offset is no number.
    CommandReply refuse_oversized_block();
    CommandReply finish();
    // Called with each project file once it is saved, on the thread that finished it; set before
    // the first save.
    void keep_saved_projects(std::function<void(ChosenFile)> keep) { keep_saved_ = std::move(keep); }
    // Where each saved file is noted as a recent file; set before the first save. Without it
    // nothing is noted.
    void note_saved_in(RecentFiles& recent) { recent_ = &recent; }
    // Where each saved file is kept as the last one saved; set before the first save.
    void keep_last_saved_in(LastSaved& last) { last_ = &last; }
    // The project file held as the window's file: each saved project becomes it, and the dialog
    // proposes its name and folder. Set before the first save; without it there is none.
    void keep_current_in(CurrentFile& current) { current_ = &current; }
    // Where the folder of each saved file is remembered for the next dialog; set before the first
    // save. Without it the dialog starts where the toolkit likes.
    void remember_folders_in(SaveFolders& folders) { folders_ = &folders; }
    CommandReply abort();
    // The application is exiting: discard any open session; no session is stored afterwards.
    void exit_cleanup();

private:
    BlockWriter writer_;
    std::mutex session_lock_;
    std::mutex begin_lock_;
    // Checks and writes one block at the end; the failure's reply when it fails.
    std::optional<CommandReply> append(SaveSession& s, std::span<const std::uint8_t> block);
    // Writes the blocks that waited for the ones now written, as long as they follow without a gap.
    void write_waiting();
    // Ends the session with `reply`; the blocks still waiting are answered with it too.
    CommandReply drop(CommandReply reply);

    std::optional<SaveSession> slot_;
    bool exited_ = false;
    std::function<void(ChosenFile)> keep_saved_;
    RecentFiles* recent_ = nullptr;
    LastSaved* last_ = nullptr;
    CurrentFile* current_ = nullptr;
    SaveFolders* folders_ = nullptr;
};

}  // namespace merkalo
