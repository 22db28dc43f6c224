#pragma once
// drop_read: the interface reads a file the host announced (dropped on the window, or handed to
// the program by the desktop), addressed by the batch number and the position in it. A path
// never comes from the interface.
//
// Arguments batch, index and, for a project read in pieces, what ("size" or "piece") with, for a
// piece, offset and length; a piece or a size refuses members it does not know.
//   without what: a photo's bytes, the file of at most photo_file_limit bytes read whole. One
//            read whole and unchanged is kept in ChosenFiles as a choice of its own, so that a
//            save can copy it from the file.
//   "size":  the file's size in bytes (JSON number). The file as it is now is what the following
//            pieces of it must find.
//   "piece": up to `length` (at most file_piece) bytes from `offset`, fewer at the file's end
//            (none beyond it); refused when the file is no longer the one whose size was asked
//            (replaced, written, cut), so that a file is never read half from one version and
//            half from another. The answers hold at most file_read_budget bytes at once.
// Only from the main window; never a device or a FIFO, and never a wait on one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/chosen_files.h"
#include "core/command.h"
#include "core/drop_batches.h"

namespace merkalo {

inline constexpr const char* announced_read = "drop_read";

// The most one piece answers: a project of 2 GiB is read in pieces of this size.
inline constexpr std::uint64_t file_piece = 16ull * 1024 * 1024;
// The bytes the answers to the main window's pieces (no other window may read) hold in the host
// at once, until the page has them; a piece beyond waits for the answers before it, and beyond
// file_reads_waiting waiting pieces it is refused.
inline constexpr std::uint64_t file_read_budget = 4 * file_piece;
inline constexpr std::size_t file_reads_waiting = 1024;
inline constexpr const char* file_not_available = "Datei nicht verfügbar.";
inline constexpr const char* file_unreadable = "Datei nicht lesbar: ";  // + the system's description
inline constexpr const char* file_not_regular = "Datei nicht lesbar: Das ist keine gewöhnliche Datei.";
inline constexpr const char* file_piece_too_large = "Höchstens 16 MiB je Lesevorgang.";
inline constexpr const char* file_changed = "Die Datei hat sich während des Öffnens geändert. Bitte versuchen Sie es erneut.";
inline constexpr const char* file_reads_too_many = "Zu viele Lesevorgänge auf einmal. Bitte versuchen Sie es erneut.";
inline constexpr const char* file_failed = "Datei nicht lesbar.";

// A whole read is a photo's, with the photo's texts. The same limit and text as the interface's.
inline constexpr std::uint64_t photo_file_limit = 32ull * 1024 * 1024;
inline constexpr const char* photo_not_available = "Nicht verfügbar.";
inline constexpr const char* photo_too_large = "Bild größer als 32 MiB.";
inline constexpr const char* photo_unreadable = "Bild nicht lesbar: ";  // + the system's description
inline constexpr const char* photo_not_regular = "Bild nicht lesbar: Das ist keine gewöhnliche Datei.";
// Any other failure of the call (memory for the file's bytes ran out, say).
inline constexpr const char* photo_failed = "Bild nicht lesbar.";

struct WholeFile {
    CommandReply reply;
    // What the file was while it was read; none where it changed meanwhile or was not read.
    std::optional<FileStamp> stamp;
};

// The bytes of a regular file (links followed: the user dropped them) of at most
// photo_file_limit bytes, or the reason with the photo's texts.
WholeFile read_whole_file(const std::string& path);

// Registers drop_read; its work runs on `pool`.
void register_file_read(CommandTable& commands, WorkerPool& pool, const DropBatches& batches, ChosenFiles& chosen);

}  // namespace merkalo
