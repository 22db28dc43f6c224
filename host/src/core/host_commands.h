#pragma once
// The command table of the host: the one place where every host command is registered,
// used by the application and by the tests in the web view alike. What the commands keep
// between calls is the caller's, made once by main (or by the test harness).
#include "core/chosen_files.h"
#include "core/command.h"
#include "core/current_file.h"
#include "core/desktop_launcher.h"
#include "core/drop_batches.h"
#include "core/exit_handler.h"
#include "core/export_session.h"
#include "core/folder_dialog.h"
#include "core/last_saved.h"
#include "core/recent_files.h"
#include "core/recovery_store.h"
#include "core/save_dialog.h"
#include "core/save_folders.h"
#include "core/save_session.h"
#include "core/window_title.h"

namespace merkalo {

struct HostState {
    SaveSessions& sessions;
    DropBatches& drops;
    ChosenFiles& chosen;
    RecoveryStore& recovery;
    RecentFiles& recent;
    LastSaved& last_saved;
    CurrentFile& current;
    SaveFolders& folders;
    ExportSessions& exports;
};

// What the commands reach of the platform (the shell's, or the tests' stand-ins).
struct HostPorts {
    SaveDialog& save_dialog;
    FolderDialog& folder_dialog;
    DesktopLauncher& launcher;
    MainWindowTitle& title;
    WorkerPool& pool;
};

void register_host_commands(CommandTable& commands, HostState state, HostPorts ports, ExitHandler& exit);

}  // namespace merkalo
