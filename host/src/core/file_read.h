#pragma once
// file_size and file_read: the interface reads a file the host announced (a drop, or a file
// handed to the program by the desktop) in bounded pieces, addressed like drop_read by the
// batch number and the position in it. A path never comes from the interface.
#include <cstdint>
#include <string>

#include "core/command.h"
#include "core/drop_batches.h"

namespace merkalo {

// The most one file_read answers: a project of 2 GiB is read in pieces of this size.
inline constexpr std::uint64_t file_piece = 16ull * 1024 * 1024;
inline constexpr const char* file_not_available = "Datei nicht verfügbar.";
inline constexpr const char* file_unreadable = "Datei nicht lesbar: ";  // + the system's description
inline constexpr const char* file_not_regular = "Datei nicht lesbar: Das ist keine gewöhnliche Datei.";
inline constexpr const char* file_piece_too_large = "Höchstens 16 MiB je Lesevorgang.";
inline constexpr const char* file_failed = "Datei nicht lesbar.";

// Arguments batch, index: the file's size in bytes (JSON number).
CommandReply file_size(const CommandCall& call, const DropBatches& batches);
// Arguments batch, index, offset, length: up to `length` bytes from `offset`, fewer at the
// file's end (none beyond it).
CommandReply file_read(const CommandCall& call, const DropBatches& batches);

// Arguments batch, index: the interface has opened that announced project file; it goes to the
// recent files. Answers null.
CommandReply file_opened(const CommandCall& call, const DropBatches& batches);

// No arguments: the file chosen last in "Öffnen" has opened; it goes to the recent files.
// Answers null, also when no file is remembered.
CommandReply chosen_opened(const CommandCall& call);

void register_file_read(CommandTable& commands, WorkerPool& pool, const DropBatches& batches);

}  // namespace merkalo
