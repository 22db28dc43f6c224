#pragma once
// drop_read: the host side of the drop relay. The interface asks for a file of a drop the host
// announced ("foto-drop") by the drop's number and the file's position in it; the host answers
// the file's bytes. A path never comes from the interface.
#include <cstdint>
#include <string>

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

// The whole call, as it runs on the pool: arguments, window, then the file of that drop.
// Takes no lock but the store's own, for the look-up. Never throws: it runs on a worker thread.
CommandReply drop_read(const CommandCall& call, const DropBatches& batches);

// The bytes of a dropped file: a regular file (links followed: the user dropped them) of at
// most drop_file_limit bytes; never waits on a FIFO or opens a device.
CommandReply read_dropped_file(const std::string& path);

void register_drop_read(CommandTable& commands, WorkerPool& pool, const DropBatches& batches);

}  // namespace merkalo
