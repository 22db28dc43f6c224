#include "core/host_commands.h"

#include "core/chosen_commands.h"
#include "core/export_commands.h"
#include "core/file_read.h"
#include "core/project_opened.h"
#include "core/recovery_commands.h"
#include "core/save_commands.h"

namespace merkalo {

void register_host_commands(CommandTable& commands, HostState state, SaveDialog& dialog, FolderDialog& folders,
                            WorkerPool& pool, ExitHandler& exit) {
    register_file_read(commands, pool, state.drops, state.chosen);
    register_project_opened(commands, pool, state.drops, state.chosen, state.recent);
    state.sessions.note_saved_in(state.recent);
    register_save_commands(commands, state.sessions, dialog, pool);
    register_chosen_commands(commands, state.sessions, state.chosen, pool);
    register_recovery_commands(commands, state.recovery, pool);
    register_export_commands(commands, state.exports, folders, state.chosen, pool);
    exit.add([&sessions = state.sessions] { sessions.exit_cleanup(); });
    exit.add([&recovery = state.recovery] { recovery.exit_cleanup(); });
    exit.add([&exports = state.exports] { exports.exit_cleanup(); });
}

}  // namespace merkalo
