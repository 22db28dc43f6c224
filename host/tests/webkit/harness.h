#pragma once
// Tests in the real web view: the main window built by the application's own shell code, the
// embedded interface loaded in it, and the host commands registered exactly as the application
// registers them (register_host_commands), with a save dialog that the test answers.
//
// Use (one Harness per test, or per suite through SetUpTestSuite; the test main has already
// initialised GTK, and the tests run under xvfb-run):
//
//   merkalo::test::Harness h;                          // main window shows merkalo://app/index.html
//   h.dialog().answer_path("/tmp/x/report.pdf");       // what the next save dialog "chooses"
//   nlohmann::json v = h.eval("return 1 + 1;");        // body of an async function, awaited -> 2
//   auto r = h.settle("merkaloHost.invoke('drop_read', {batch: 1, index: 0})");
//   // r == {"ok": false, "string": true, "error": "Nicht verfügbar."}
//   WebKitWebView* other = h.open_second_window();     // another window on the interface
//   h.request_close();                                 // the window manager's close button
//   h.wait_until([&] { return !h.main_window(); });    // pumps the main loop until true
//   h.run_exit_handler();                              // what the application does at exit
//
// eval() throws JsError when the script throws or its promise rejects, and std::runtime_error
// on a timeout. settle() never throws for a rejection; it reports how the promise ended:
//   {"ok": true,  "value": <JSON of the result; a Uint8Array as {"bytes": [..]}>}
//   {"ok": false, "string": true,  "error": "<the rejected string>"}
//   {"ok": false, "string": false, "error": "<message>", "isError": <instanceof Error>}
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command.h"
#include "core/current_file.h"
#include "core/drop_batches.h"
#include "core/exit_handler.h"
#include "core/last_saved.h"
#include "core/export_session.h"
#include "core/folder_dialog.h"
#include "core/recent_files.h"
#include "core/recovery_store.h"
#include "core/save_dialog.h"
#include "core/save_folders.h"
#include "core/save_session.h"
#include "shell/gtk_shell.h"
#include "../unit/recorded_desktop_launcher.h"
#include "../unit/recorded_recent_files.h"
#include "../unit/recorded_window_title.h"

namespace merkalo::test {

struct JsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The save dialog as the test answers it. ask() runs on a worker thread.
class TestSaveDialog final : public SaveDialog {
public:
    using Handler = std::function<SaveDialogAnswer(const SaveDialogRequest&)>;
    void answer_with(Handler handler);       // the default answer is Cancelled
    void answer_path(std::string path);      // every dialog chooses this path
    void answer_cancel();
    std::vector<SaveDialogRequest> requests() const;  // every request seen, in order

    SaveDialogAnswer ask(const SaveDialogRequest& request) override;

private:
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<SaveDialogRequest> requests_;
};

// The folder dialog as the test answers it (default: cancelled). ask() runs on a worker thread.
class TestFolderDialog final : public FolderDialog {
public:
    using Handler = std::function<FolderDialogAnswer(const std::string& title)>;
    void answer_with(Handler handler);
    void answer_path(std::string path);  // every dialog chooses this folder
    FolderDialogAnswer ask(const std::string& title) override;

private:
    std::mutex mutex_;
    Handler handler_;
};

struct HarnessOptions {
    // Website data folder for the web view (local storage survives between harnesses that
    // share it) and the recovery copy below it; empty: nothing is kept.
    std::string data_directory;
    // Open the main window with the interface in the constructor.
    bool open_main_window = true;
    // Where saved and opened files are noted; none: the harness's own record (Harness::recent).
    RecentFiles* recent_files = nullptr;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();  // destroys the windows, then runs the exit handler like the application
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    TestSaveDialog& dialog() { return dialog_; }
    TestFolderDialog& folders() { return folders_; }
    Shell& shell() { return *shell_; }
    CommandTable& commands() { return commands_; }
    WorkerPool& pool() { return *pool_; }
    ExitHandler& exit_handler() { return exit_; }
    RecoveryStore& recovery() { return *recovery_; }
    DropBatches& drops() { return drops_; }
    ChosenFiles& chosen() { return chosen_; }
    // What was noted as recent files, unless the options named other recent files.
    RecordedRecentFiles& recent() { return recent_; }
    // What was asked of the desktop's default applications and file manager.
    RecordedDesktopLauncher& desktop() { return desktop_; }
    // The main window's titles as the page set them.
    RecordedWindowTitle& title() { return title_; }

    // The main window and its web view; nullptr once the window is gone.
    GtkWindow* main_window() const;
    WebKitWebView* main_view() const;
    GtkWindow* open_main_window();  // only with open_main_window = false

    // Runs `async_js_body` as the body of an async function in the page of `view` (default: the
    // main window) and returns its awaited result as JSON (undefined gives null).
    nlohmann::json eval(const std::string& async_js_body, WebKitWebView* view = nullptr, int timeout_ms = 60000);
    // Awaits a promise expression and reports how it ended (see above).
    nlohmann::json settle(const std::string& promise_expression, WebKitWebView* view = nullptr,
                          int timeout_ms = 60000);

    // Another window of the shell showing the interface (not the main window); waits until loaded.
    WebKitWebView* open_second_window(const std::string& label = "zweites");
    // A window of the shell showing `html` as if served from `base_uri` (content not ours).
    WebKitWebView* open_foreign_page(const std::string& html, const std::string& base_uri);
    // Loads the entry page into `view` again as the host does (Shell::load_entry_page) and
    // waits until it is loaded.
    void reload(WebKitWebView* view = nullptr);

    // As the window manager's close button: a delete event for the window (default: main).
    void request_close(GtkWindow* window = nullptr);

    // Pumps the main loop until `done` is true; false on timeout.
    bool wait_until(const std::function<bool()>& done, int timeout_ms = 10000);
    void pump(int milliseconds);
    // Waits until the page of `view` has loaded and the bridge is there.
    void wait_for_page(WebKitWebView* view);

    void run_exit_handler() { exit_.run(); }

private:
    TestSaveDialog dialog_;
    TestFolderDialog folders_;
    ExitHandler exit_;
    std::unique_ptr<RecoveryStore> recovery_;
    RecordedRecentFiles recent_;  // before the sessions, which note into it
    LastSaved last_saved_;
    RecordedDesktopLauncher desktop_;
    RecordedWindowTitle title_;
    SaveSessions sessions_;
    DropBatches drops_;
    ChosenFiles chosen_;
    CurrentFile current_;
    std::unique_ptr<SaveFolders> save_folders_;
    ExportSessions exports_;
    std::unique_ptr<WorkerPool> pool_;
    CommandTable commands_;
    std::unique_ptr<Shell> shell_;
};

// Waits until `condition` (a JS expression; `app` is the interface's module) holds in the main
// window's page and no task runs; yields its value.
nlohmann::json wait_in_page(Harness& h, const std::string& condition);

}  // namespace merkalo::test
