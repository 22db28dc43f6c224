#pragma once
// The commands of the recovery copy, for the main window only, each checked as the save
// commands are (window, then the request's shape), its work on the pool for blocking work.
// Photo pieces and the description (UTF-8 JSON text) come as raw bytes; the rest as JSON.
#include "core/command.h"
#include "core/recovery_store.h"

namespace merkalo {

void register_recovery_commands(CommandTable& table, RecoveryStore& store, WorkerPool& pool);

}  // namespace merkalo
