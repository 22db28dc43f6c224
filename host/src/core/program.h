#pragma once
// The program on any platform: what its commands keep between calls, the command table, the
// start and the exit clean-up, built on the platform's shell.
#include "core/chosen_files.h"
#include "core/command.h"
#include "core/drop_batches.h"
#include "core/exit_handler.h"
#include "core/last_saved.h"
#include "core/export_session.h"
#include "core/platform_shell.h"
#include "core/recovery_store.h"
#include "core/current_file.h"
#include "core/save_folders.h"
#include "core/save_session.h"

namespace merkalo {

class Program {
public:
    explicit Program(PlatformShell& platform);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Builds the platform's side, runs until the program ends, then the exit clean-ups; the
    // exit status. On a failed start, says why on standard error.
    int run(int argc, char** argv);

    const CommandTable& commands() const { return commands_; }

private:
    PlatformShell& platform_;
    ExitHandler exit_handler_;
    RecoveryStore recovery_;
    LastSaved last_saved_;  // before the sessions, which note into it
    SaveSessions sessions_;
    CurrentFile current_file_;
    SaveFolders save_folders_;
    DropBatches drops_;
    ChosenFiles chosen_;
    ExportSessions exports_;
    CommandTable commands_;
};

}  // namespace merkalo
