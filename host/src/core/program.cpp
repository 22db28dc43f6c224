/*
 * Ties the host's state to a platform shell and carries it through one run: start, main loop,
 * clean-ups. A failed start returns before the loop and the clean-ups.
 */
#include "core/program.h"

#include <iostream>
#include <utility>

#include "core/app_identity.h"
#include "core/host_commands.h"

namespace merkalo {

namespace {

// An empty data directory stays empty; appending to it would give "/recovery", a folder at the
// root of the file system.
std::string recovery_folder(const std::string& data_directory) {
    return data_directory.empty() ? std::string() : data_directory + "/recovery";
}

}  // namespace

Program::Program(PlatformShell& platform)
    : platform_(platform), recovery_(recovery_folder(platform.data_directory())),
      save_folders_(platform.data_directory()) {
    // Runs in the body, when every member exists. The table is declared last and so destroyed
    // first, before the state its handlers refer to.
    register_host_commands(commands_,
                           {sessions_, drops_, chosen_, recovery_, platform_.recent_files(), last_saved_, current_file_,
                            save_folders_, exports_},
                           {platform_.save_dialog(), platform_.folder_dialog(), platform_.desktop_launcher(),
                            platform_.main_window_title(), platform_.worker_pool()},
                           exit_handler_);
}

int Program::run(int argc, char** argv) {
    if (auto failure = platform_.start()) {
        std::cerr << identity::start_failure << ": " << *failure << std::endl;
        return identity::start_failure_status;
    }
    // The one window opens when the loop is ready, and is raised by every further start.
    LaunchHandlers handlers;
    handlers.activate = [this] { platform_.show_main_window(); };
    handlers.open = [this](std::vector<std::string> paths) {
        // The window comes first, because the files are meant for its page.
        platform_.show_main_window();
        platform_.hand_over(std::move(paths));
    };
    int status = platform_.run(argc, argv, commands_, drops_, chosen_, std::move(handlers));
    exit_handler_.run();
    return status;
}

}  // namespace merkalo
