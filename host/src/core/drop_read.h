#pragma once
// drop_read: the host side of the drop relay. This host does not relay (the web view hands
// dropped files to the page itself), so after its checks the command answers "Nicht verfügbar.".
#include "core/command.h"

namespace merkalo {

inline constexpr const char* not_in_main_window = "Speichern ist nur im Hauptfenster möglich.";
inline constexpr const char* drop_not_available = "Nicht verfügbar.";

// The whole call, as it runs on the pool: arguments, window, answer. No lock, no state.
CommandReply drop_read(const CommandCall& call);

void register_drop_read(CommandTable& commands, WorkerPool& pool);

}  // namespace merkalo
