#pragma once
// The desktop's recent files (GtkRecentManager): files the host notes from any thread are added
// on the main thread, with their media type, the application's name and the command that opens
// them. Only those: what a file chooser adds there by itself is taken out again.
#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "core/recent_files.h"

namespace merkalo {

// The user's recent files: what the host notes from any thread is added on the main thread.
class GtkRecentFiles final : public RecentFiles {
protected:
    void add(const std::string& path, std::string_view mime_type) override;
};

// GtkFileChooser adds every file it is accepted with to the recent files, as this program with
// its name for a command. Called as the chooser answers (main thread): its files that are not
// among the recent files yet are taken out again once that add arrives. Photos taken in are no
// recent files, and the host notes a save itself once it is done.
void keep_chosen_out_of_recent_files(GtkFileChooser* chooser);

}  // namespace merkalo
