#pragma once
// chosen_files and save_copy: the page learns which of its chosen files the host keeps, and a
// save takes such a file's bytes from the file itself, checked to be the one chosen. Each saved
// project file is kept as a choice too.
#include "core/chosen_files.h"
#include "core/command.h"
#include "core/save_session.h"

namespace merkalo {

// No arguments: the newest choice not asked for yet, as ChosenFiles::take_newest; after a project
// was saved, that is the saved file.
// Arguments choice, index, offset, length, at: bytes offset..offset+length of that chosen file
// become the save block at `at`, as save_chunk's; answers true once written, false (and nothing
// written) when the file is no longer as chosen, so that the page sends those bytes itself.
void register_chosen_commands(CommandTable& table, SaveSessions& sessions, ChosenFiles& chosen,
                              WorkerPool& pool);

}  // namespace merkalo
