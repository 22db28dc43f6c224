#include "core/host_commands.h"

#include "core/drop_read.h"
#include "core/recovery_commands.h"
#include "core/file_read.h"
#include "core/save_commands.h"

namespace merkalo {

void register_host_commands(CommandTable& commands, SaveDialog& dialog, WorkerPool& pool, ExitHandler& exit,
                            RecoveryStore& recovery) {
    register_drop_read(commands, pool);
    register_file_read(commands, pool);
    register_save_commands(commands, dialog, pool);
    register_recovery_commands(commands, recovery, pool);
    exit.add(save_exit_cleanup);
    exit.add([&recovery] { recovery.exit_cleanup(); });
}

}  // namespace merkalo
