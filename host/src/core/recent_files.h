#pragma once
// The desktop's list of recent files, as the host commands see it: a file is noted once it was
// saved or opened successfully. The shell supplies the real list; without one nothing is noted.
#include <functional>
#include <string>
#include <string_view>

#include "core/save_kind.h"

namespace merkalo {

inline constexpr std::string_view project_mime_type = "application/x-merkalobilder";
inline constexpr std::string_view pdf_mime_type = "application/pdf";

std::string_view mime_type_of(SaveKind kind);

// Where noted files go; called from any thread, only for regular files.
using RecentFilesHook = std::function<void(const std::string& path, std::string_view mime_type)>;
void set_recent_files(RecentFilesHook hook);
void note_recent_file(const std::string& path, std::string_view mime_type);

// The project file chosen last in the page's project chooser ("Öffnen"); a cancelled choice
// forgets it. Noted as a recent file only once the page reports it open.
void remember_chosen_project(std::string path);
void forget_chosen_project();
// The chosen project opened: noted once, then forgotten; false when none was chosen.
bool note_chosen_project();

}  // namespace merkalo
