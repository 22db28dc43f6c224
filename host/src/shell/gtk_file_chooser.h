#pragma once
// The web view's file chooser on GTK. The engine builds its dialog's filter from the MIME types
// of a picker's `accept` only, which hides project files (known by their extension alone); this
// shows the native Open dialog with filters by name and type instead. Main thread only.
#include <webkit2/webkit2.h>

#include "core/chosen_files.h"

namespace merkalo {

// Hooks the chooser into a web view, right after the view is made. Each choice is kept in
// `chosen`, which outlives the view.
void attach_file_chooser(WebKitWebView* view, ChosenFiles& chosen);

}  // namespace merkalo
