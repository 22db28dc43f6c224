#pragma once
// One question to a native file chooser, asked from a worker thread: the chooser is made and
// shown on the main thread, and the worker waits until the user has answered. Shared by the save
// and the folder dialog.
#include <gtk/gtk.h>

#include <functional>

#include "core/save_dialog.h"

namespace merkalo {

struct ChooserQuestion {
    // Where the parent window comes from; called on the main thread, may be empty.
    const std::function<GtkWindow*()>& parent;
    // Makes the chooser over `parent` (possibly null); called once, on the main thread.
    std::function<GtkFileChooserNative*(GtkWindow* parent)> make;
    // Whether the toolkit must not note an accepted file among the recent files.
    bool keep_out_of_recent_files = false;
};

// Blocks the calling worker until answered: the chosen file as a local path, its address when it
// is none, or cancelled.
SaveDialogAnswer ask_on_main_thread(const ChooserQuestion& question);

}  // namespace merkalo
