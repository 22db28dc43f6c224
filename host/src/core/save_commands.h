#pragma once
// Registers save_begin, save_chunk, save_finish and save_abort: the arrival checks run on the
// calling thread, the work on the worker pool.
#include "core/command.h"
#include "core/save_dialog.h"
#include "core/save_session.h"

namespace merkalo {

// With the process-wide session slot.
void register_save_commands(CommandTable& table, SaveDialog& dialog, WorkerPool& pool);
// With a slot of the caller's (tests).
void register_save_commands(CommandTable& table, SaveSessions& sessions, SaveDialog& dialog, WorkerPool& pool);

// For the exit handler: discards any open session of the process-wide slot.
void save_exit_cleanup();

}  // namespace merkalo
