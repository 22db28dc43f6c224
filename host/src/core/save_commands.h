#pragma once
// Registers save_begin, save_chunk, save_finish and save_abort: the arrival checks run on the
// calling thread, the work on the worker pool.
#include "core/command.h"
#include "core/save_dialog.h"
#include "core/save_session.h"

namespace merkalo {

void register_save_commands(CommandTable& table, SaveSessions& sessions, SaveDialog& dialog, WorkerPool& pool);

}  // namespace merkalo
