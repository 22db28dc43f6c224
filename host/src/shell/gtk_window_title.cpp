/*
 * A title set while there is no window is dropped, not kept.
 */
#include "shell/gtk_window_title.h"

namespace merkalo {

void GtkWindowTitle::set(const std::string& title) {
    GtkWindow* window = window_ ? window_() : nullptr;
    if (window) gtk_window_set_title(window, title.c_str());
}

}  // namespace merkalo
