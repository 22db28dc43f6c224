#pragma once
// drop_read: the host side of the drop relay. The interface asks for a file of a drop the host
// announced ("foto-drop") by the drop's number and the file's position in it; the host answers
// the file's bytes. A path never comes from the interface.
#include <cstdint>
#include <string>

#include <optional>

#include "core/chosen_files.h"
#include "core/command.h"
#include "core/drop_batches.h"

namespace merkalo {

inline constexpr const char* drop_not_available = "Nicht verfügbar.";
// The same limit and text as the interface's for a photo.
inline constexpr std::uint64_t drop_file_limit = 32ull * 1024 * 1024;
inline constexpr const char* drop_too_large = "Bild größer als 32 MiB.";
inline constexpr const char* drop_unreadable = "Bild nicht lesbar: ";  // + the system's description
inline constexpr const char* drop_not_a_file = "Bild nicht lesbar: Das ist keine gewöhnliche Datei.";
// Any other failure of the call (memory for the file's bytes ran out, say).
inline constexpr const char* drop_failed = "Bild nicht lesbar.";

// The whole call, as it runs on the pool: arguments, window, then the file of that drop. A file
// read whole and unchanged is kept in `chosen`, where given, as a choice of its own, so that a
// save can copy it. Takes no lock but the stores' own. Never throws: it runs on a worker thread.
CommandReply drop_read(const CommandCall& call, const DropBatches& batches, ChosenFiles* chosen = nullptr);

struct DroppedFile {
    CommandReply reply;
    // What the file was while it was read; none where it changed meanwhile or was not read.
    std::optional<FileStamp> stamp;
};

// The bytes of a dropped file: a regular file (links followed: the user dropped them) of at
// most drop_file_limit bytes; never waits on a FIFO or opens a device.
DroppedFile read_dropped(const std::string& path);
inline CommandReply read_dropped_file(const std::string& path) { return read_dropped(path).reply; }

void register_drop_read(CommandTable& commands, WorkerPool& pool, const DropBatches& batches, ChosenFiles& chosen);

}  // namespace merkalo
