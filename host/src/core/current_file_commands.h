#pragma once
// current_file_name: the current project file's name with its extension, as UTF-8, or null
// when the window has none; the page shows it, the path stays here.
// current_file_forget: the page has started a project of no file ("Neu", the example, a restored
// recovery copy). Both take an empty object, only from the main window.
#include "core/command.h"
#include "core/current_file.h"

namespace merkalo {

void register_current_file_commands(CommandTable& commands, CurrentFile& current);

}  // namespace merkalo
