#pragma once
// What the program needs from the platform it runs on: the main loop, the one window with its
// web view and its title, work on the main thread, the save dialog, the recent files, the desktop's
// default applications and file manager, quitting. The GTK shell implements it; another platform's
// shell would be its own files beside the GTK ones.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/chosen_files.h"
#include "core/command.h"
#include "core/desktop_launcher.h"
#include "core/drop_batches.h"
#include "core/folder_dialog.h"
#include "core/recent_files.h"
#include "core/save_dialog.h"
#include "core/window_title.h"

namespace merkalo {

// What the running instance hears of each start of the program (its own included); called on
// the main thread.
struct LaunchHandlers {
    std::function<void()> activate;                       // a start without files
    std::function<void(std::vector<std::string>)> open;  // a start with files: local paths, in order
};

class PlatformShell {
public:
    virtual ~PlatformShell() = default;

    // Where the program keeps what outlives it (website data, the recovery copy); empty: nothing.
    virtual std::string data_directory() const = 0;
    // Threads for blocking work; their replies reach the page through the shell.
    virtual WorkerPool& worker_pool() = 0;
    // The native save dialog over the main window; asked from a worker thread.
    virtual SaveDialog& save_dialog() = 0;
    // The native folder dialog over the main window; asked from a worker thread.
    virtual FolderDialog& folder_dialog() = 0;
    // The desktop's recent files, where saved and opened files are noted from any thread.
    virtual RecentFiles& recent_files() = 0;
    // Opens saved files in their default application or shows them in the file manager.
    virtual DesktopLauncher& desktop_launcher() = 0;
    // The main window's title, as the page names it; set on the main thread.
    virtual MainWindowTitle& main_window_title() = 0;

    // The toolkit and the display: the one step at which the program can fail to be built; the
    // cause when it does.
    virtual std::optional<std::string> start() = 0;
    // Runs the main loop until quit() or until the main window is gone; the exit status. The
    // window's page reaches `commands`; what it is told of dropped or handed files is kept in
    // `drops`, what the user chose in the Open dialog in `chosen`. A second start hands itself to
    // the running instance and ends here.
    virtual int run(int argc, char** argv, const CommandTable& commands, DropBatches& drops, ChosenFiles& chosen,
                    LaunchHandlers handlers) = 0;

    // Main thread: creates the one window with its web view showing the interface, or raises it.
    virtual void show_main_window() = 0;
    // Main thread: files for the main window's page, announced once it listens.
    virtual void hand_over(std::vector<std::string> paths) = 0;
    // Any thread: `work` runs on the main thread, in the order posted.
    virtual void run_on_main_thread(std::function<void()> work) = 0;
    // Main thread: ends the main loop.
    virtual void quit() = 0;
};

}  // namespace merkalo
