#pragma once
// A platform shell without a display, for running the program in unit tests: its main loop is
// a queue on the thread that calls run(), its pool a thread per job, its "page" a script that
// calls the commands the way the bridge does and hears the announced files.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/platform_shell.h"
#include "recorded_desktop_launcher.h"
#include "recorded_recent_files.h"
#include "recorded_window_title.h"
#include "save_test_fakes.h"

namespace merkalo::test {

class HeadlessShell final : public PlatformShell {
public:
    // The page's part, run on the main thread once the main window is shown.
    using Page = std::function<void(HeadlessShell&)>;

    explicit HeadlessShell(std::string data_directory = {}) : data_directory_(std::move(data_directory)) {}

    // What the test sets up before run().
    std::optional<std::string> start_failure;  // start() fails with this cause
    ScriptedDialog dialog;
    ScriptedFolderDialog folders;
    void on_page(Page page) { page_ = std::move(page); }

    std::string data_directory() const override { return data_directory_; }
    WorkerPool& worker_pool() override { return pool_; }
    SaveDialog& save_dialog() override { return dialog; }
    FolderDialog& folder_dialog() override { return folders; }
    RecentFiles& recent_files() override { return recent; }
    DesktopLauncher& desktop_launcher() override { return desktop; }
    MainWindowTitle& main_window_title() override { return title; }
    std::optional<std::string> start() override;
    // Every argument after the program's name is a file handed to this start.
    int run(int argc, char** argv, const CommandTable& commands, DropBatches& drops, ChosenFiles& chosen,
            LaunchHandlers handlers) override;
    void show_main_window() override;
    void hand_over(std::vector<std::string> paths) override;
    void run_on_main_thread(std::function<void()> work) override;
    void quit() override { quit_ = true; }

    // For the page, on the main thread: a call from the main window (or not) through the
    // command table, its reply awaited on the main loop as the bridge does.
    CommandReply call(CommandCall call);
    // A further start of the program, as the desktop hands it to the running instance.
    void start_again(std::vector<std::string> paths);

    // What the test reads afterwards.
    int windows_created = 0;
    int windows_raised = 0;
    bool started = false;
    std::vector<nlohmann::json> announced;  // payloads of the files announced to the page
    RecordedRecentFiles recent;             // what the program noted as recent files
    RecordedDesktopLauncher desktop;        // what the program asked of the desktop
    RecordedWindowTitle title;              // the main window's titles as they were set

private:
    void run_queued(bool wait);

    std::string data_directory_;
    Page page_;
    const CommandTable* commands_ = nullptr;
    DropBatches* drops_ = nullptr;
    LaunchHandlers handlers_;
    bool quit_ = false;
    std::thread::id main_thread_;
    std::mutex queue_mutex_;
    std::condition_variable queued_;
    std::deque<std::function<void()>> queue_;
    ThreadPool pool_;  // last: its threads are joined before the queue they post to goes
};

}  // namespace merkalo::test
