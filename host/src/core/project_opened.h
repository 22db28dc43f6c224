#pragma once
// project_opened: the page has opened a project file, which goes to the desktop's recent files.
// Arguments `from` and, for an announced file, batch and index:
//   "chooser":   the file chosen last in "Öffnen" (ChosenFiles), noted once; nothing when none is
//                remembered.
//   "announced": the file at `index` of the announced batch `batch` (dropped or handed over).
// The file becomes the window's current file; with no file remembered the window has none.
// Members it does not know are refused; only from the main window. Answers null.
#include "core/chosen_files.h"
#include "core/command.h"
#include "core/current_file.h"
#include "core/drop_batches.h"
#include "core/recent_files.h"

namespace merkalo {

void register_project_opened(CommandTable& commands, WorkerPool& pool, const DropBatches& batches, ChosenFiles& chosen,
                             RecentFiles& recent, CurrentFile& current);

}  // namespace merkalo
