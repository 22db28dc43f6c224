#pragma once
// The command table of the host: the one place where every host command is registered,
// used by the application and by the tests in the web view alike.
#include "core/command.h"
#include "core/exit_handler.h"
#include "core/recovery_store.h"
#include "core/save_dialog.h"

namespace merkalo {

void register_host_commands(CommandTable& commands, SaveDialog& dialog, WorkerPool& pool, ExitHandler& exit,
                            RecoveryStore& recovery);

}  // namespace merkalo
