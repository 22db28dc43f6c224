// MerkaloBilder: start-up, command registration and exit handling of the native host.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "core/app_identity.h"
#include "core/exit_handler.h"
#include "core/host_commands.h"
#include "shell/glib_worker_pool.h"
#include "shell/gtk_save_dialog.h"
#include "shell/gtk_shell.h"
#include "shell/gtk_toolkit.h"

int main() {
    using namespace merkalo;

    // The application and what it registers before it is built.
    ShellOptions options = default_shell_options();
    ExitHandler exit_handler;
    GlibWorkerPool pool;
    GtkSaveDialog save_dialog;
    RecoveryStore recovery(options.data_directory + "/recovery");
    CommandTable commands;
    register_host_commands(commands, save_dialog, pool, exit_handler, recovery);

    // Building it: the toolkit and the display.
    if (auto failure = start_toolkit()) {
        std::cerr << identity::start_failure << ": " << *failure << std::endl;
        return identity::start_failure_status;
    }
    Shell shell(commands, options);
    save_dialog.set_parent([&shell] { return shell.main_window(); });
    shell.on_main_window_gone([] { gtk_main_quit(); });
    quit_on_termination_signals();

    // Once the loop runs, the main window opens.
    g_idle_add(
        [](gpointer data) -> gboolean {
            static_cast<Shell*>(data)->open_window(identity::main_window_label);
            return G_SOURCE_REMOVE;
        },
        &shell);
    gtk_main();

    exit_handler.run();
    // Work still queued on the pool may wait for the main loop that has just ended; the process
    // ends here instead of tearing objects down under it.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
