#pragma once
// The one instance of the program on the desktop: a GtkApplication with the application
// identifier that takes files. A second start hands its files (or just its wish to be shown) to
// the running instance over the session bus and ends with status 0. Without a session bus every
// start is an instance of its own. Main thread only.
#include <gtk/gtk.h>

#include "shell/glib_handles.h"

#include <functional>
#include <string>
#include <vector>

namespace merkalo {

class DesktopApplication {
public:
    DesktopApplication();
    ~DesktopApplication();
    DesktopApplication(const DesktopApplication&) = delete;
    DesktopApplication& operator=(const DesktopApplication&) = delete;

    // In the instance that runs: once at its start, then for every start without files (its own
    // included) and for every start with files (local paths, in the order given).
    void on_startup(std::function<void()> callback) { startup_ = std::move(callback); }
    void on_activate(std::function<void()> callback) { activate_ = std::move(callback); }
    void on_open(std::function<void(std::vector<std::string>)> callback) { open_ = std::move(callback); }

    // Runs the event loop (or hands over to the running instance); the exit status.
    int run(int argc, char** argv);
    void quit();
    // The application lives as long as its windows do.
    void add_window(GtkWindow* window);

private:
    GObjectPtr<GtkApplication> app_;
    std::function<void()> startup_, activate_;
    std::function<void(std::vector<std::string>)> open_;
};

}  // namespace merkalo
