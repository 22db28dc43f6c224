// MerkaloBilder: start-up, command registration and exit handling of the native host.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "core/app_identity.h"
#include "core/exit_handler.h"
#include "core/host_commands.h"
#include "shell/glib_worker_pool.h"
#include "shell/gtk_application.h"
#include "shell/gtk_file_handover.h"
#include "shell/gtk_recent_files.h"
#include "shell/gtk_save_dialog.h"
#include "shell/gtk_shell.h"
#include "shell/gtk_toolkit.h"

int main(int argc, char** argv) {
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

    // One instance: a second start hands its files to this one and ends.
    DesktopApplication app;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<FileHandover> handover;
    app.on_startup([&] {
        shell = std::make_unique<Shell>(commands, options);
        save_dialog.set_parent([&shell] { return shell->main_window(); });
        shell->on_main_window_gone([&app] { app.quit(); });
        handover = std::make_unique<FileHandover>(*shell);
        use_gtk_recent_files();
        quit_on_termination_signals([&app] { app.quit(); });
    });
    // The one window opens when the loop is ready, and is raised by every further start.
    auto show_main_window = [&] {
        GtkWindow* window = shell->main_window();
        if (!window) {
            window = shell->open_window(identity::main_window_label);
            app.add_window(window);
        }
        gtk_window_present(window);
    };
    app.on_activate(show_main_window);
    app.on_open([&](std::vector<std::string> paths) {
        show_main_window();
        handover->hand_over(std::move(paths));
    });
    int status = app.run(argc, argv);

    exit_handler.run();
    // Work still queued on the pool may wait for the main loop that has just ended; the process
    // ends here instead of tearing objects down under it.
    std::fflush(nullptr);
    std::_Exit(status);
}
