#pragma once
// file_size and file_read: the interface reads a file the host announced (a drop, or a file
// handed to the program by the desktop) in bounded pieces, addressed like drop_read by the
// batch number and the position in it. A path never comes from the interface.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/command.h"
#include "core/drop_batches.h"

namespace merkalo {

// The most one file_read answers: a project of 2 GiB is read in pieces of this size.
inline constexpr std::uint64_t file_piece = 16ull * 1024 * 1024;
// The bytes the answers to the main window's reads (no other window may read) hold in the host
// at once, until the page has them; a read beyond waits for the answers before it, and beyond
// file_reads_waiting waiting reads it is refused.
inline constexpr std::uint64_t file_read_budget = 4 * file_piece;
inline constexpr std::size_t file_reads_waiting = 1024;
inline constexpr const char* file_not_available = "Datei nicht verfügbar.";
inline constexpr const char* file_unreadable = "Datei nicht lesbar: ";  // + the system's description
inline constexpr const char* file_not_regular = "Datei nicht lesbar: Das ist keine gewöhnliche Datei.";
inline constexpr const char* file_piece_too_large = "Höchstens 16 MiB je Lesevorgang.";
inline constexpr const char* file_changed = "Die Datei hat sich während des Öffnens geändert. Bitte versuchen Sie es erneut.";
inline constexpr const char* file_reads_too_many = "Zu viele Lesevorgänge auf einmal. Bitte versuchen Sie es erneut.";
inline constexpr const char* file_failed = "Datei nicht lesbar.";

// file_size, arguments batch, index: the file's size in bytes (JSON number). The file as it is
// now is what the following reads of it must find.
// file_read, arguments batch, index, offset, length: up to `length` bytes from `offset`, fewer at
// the file's end (none beyond it); refused when the file is no longer the one whose size was
// asked (replaced, written, cut), so that a file is never read half from one version and half
// from another. Both refuse members they do not know.

// Arguments batch, index: the interface has opened that announced project file; it goes to the
// recent files. Answers null.
CommandReply file_opened(const CommandCall& call, const DropBatches& batches);

// No arguments: the file chosen last in "Öffnen" has opened; it goes to the recent files.
// Answers null, also when no file is remembered.
CommandReply chosen_opened(const CommandCall& call);

// Registers file_size, file_read, file_opened and chosen_opened.
void register_file_read(CommandTable& commands, WorkerPool& pool, const DropBatches& batches);

}  // namespace merkalo
