#pragma once
// The main window's title on GTK: the frame and the task bar show what the page names.
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "core/window_title.h"

namespace merkalo {

class GtkWindowTitle final : public MainWindowTitle {
public:
    // Where the window comes from (the main window, while it exists); main thread only.
    void set_window(std::function<GtkWindow*()> window) { window_ = std::move(window); }

    void set(const std::string& title) override;

private:
    std::function<GtkWindow*()> window_;
};

}  // namespace merkalo
