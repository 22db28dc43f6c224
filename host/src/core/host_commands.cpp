/*
 * Hands each group of commands the state and platform ports it works with, then queues three
 * clean-ups for the exit. Both structs come by value, but what they refer to is used by handlers
 * and clean-ups long after this call, so it must outlive the command table and the exit handler.
 */
#include "core/host_commands.h"

#include "core/chosen_commands.h"
#include "core/current_file_commands.h"
#include "core/export_commands.h"
#include "core/file_read.h"
#include "core/project_opened.h"
#include "core/recovery_commands.h"
#include "core/save_commands.h"
#include "core/saved_file_commands.h"
#include "core/window_title.h"

namespace merkalo {

void register_host_commands(CommandTable& commands, HostState state, HostPorts ports, ExitHandler& exit) {
    WorkerPool& pool = ports.pool;
    register_file_read(commands, pool, state.drops, state.chosen);
    register_project_opened(commands, pool, state.drops, state.chosen, state.recent, state.current);
    register_current_file_commands(commands, state.current);
    // The sessions get the same recent list and current file as project_opened above, so saving
    // and opening act on one shared state.
    state.sessions.note_saved_in(state.recent);
    state.sessions.keep_last_saved_in(state.last_saved);
    state.sessions.keep_current_in(state.current);
    state.sessions.remember_folders_in(state.folders);
    register_save_commands(commands, state.sessions, ports.save_dialog, pool);
    register_saved_file_commands(commands, state.last_saved, ports.launcher);
    register_chosen_commands(commands, state.sessions, state.chosen, pool);
    register_recovery_commands(commands, state.recovery, pool);
    register_window_title(commands, ports.title);
    register_export_commands(commands, state.exports, ports.folder_dialog, state.chosen, pool);
    // The capture binds to the sessions object itself, not to the parameter `state`, which is gone
    // when the clean-up runs.
    exit.add([&sessions = state.sessions] { sessions.exit_cleanup(); });
    exit.add([&recovery = state.recovery] { recovery.exit_cleanup(); });
    exit.add([&exports = state.exports] { exports.exit_cleanup(); });
}

}  // namespace merkalo
