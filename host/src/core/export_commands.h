#pragma once
// The commands of "Originalfotos exportieren …": export_begin (the folder dialog), export_photo
// (one photo, copied by the host where it can), export_block and export_photo_end (a photo's
// bytes from the page), export_finish (SHA256SUMS) and export_abort. Main window only.
#include "core/chosen_files.h"
#include "core/command.h"
#include "core/export_session.h"
#include "core/folder_dialog.h"

namespace merkalo {

void register_export_commands(CommandTable& table, ExportSessions& exports, FolderDialog& dialog, ChosenFiles& chosen,
                              WorkerPool& pool);

}  // namespace merkalo
