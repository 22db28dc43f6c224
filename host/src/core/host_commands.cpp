#include "core/host_commands.h"

#include "core/drop_read.h"

namespace merkalo {

void register_host_commands(CommandTable& commands, SaveDialog& dialog, WorkerPool& pool, ExitHandler& exit) {
    register_drop_read(commands, pool);
    // Save sessions: register_save_commands(commands, dialog, pool) and its exit clean-up
    // (exit.add(...)) go here.
    (void)dialog;
    (void)exit;
}

}  // namespace merkalo
