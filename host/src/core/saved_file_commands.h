#pragma once
// saved_open and saved_show: the file the last save put in place, opened in the desktop's default
// application (a PDF only) or shown in the file manager. They name no file: the host acts on the
// one it saved, so the page can have nothing else opened.
#include "core/command.h"
#include "core/desktop_launcher.h"
#include "core/last_saved.h"

namespace merkalo {

void register_saved_file_commands(CommandTable& table, const LastSaved& last, DesktopLauncher& launcher);

}  // namespace merkalo
