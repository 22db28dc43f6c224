/*
 * Ties the GTK parts together behind the PlatformShell interface. The dialogs, the pool and the
 * launcher exist from construction, while run() makes the application, and its startup handler
 * makes the web shell and the file handover. Calls that need the window therefore have to wait for
 * startup, and quitting has to wait for run(). The loss of the main window and a termination
 * signal both end in quit().
 */
#include "shell/gtk_platform_shell.h"

#include <gtk/gtk.h>

#include <utility>

#include "core/app_identity.h"
#include "shell/glib_worker_pool.h"
#include "shell/gtk_application.h"
#include "shell/gtk_desktop_launcher.h"
#include "shell/gtk_file_handover.h"
#include "shell/gtk_folder_dialog.h"
#include "shell/gtk_recent_files.h"
#include "shell/gtk_save_dialog.h"
#include "shell/gtk_shell.h"
#include "shell/gtk_toolkit.h"
#include "shell/gtk_window_title.h"

namespace merkalo {
namespace {

class GtkPlatformShell final : public PlatformShell {
public:
    std::string data_directory() const override { return options_.data_directory; }
    WorkerPool& worker_pool() override { return pool_; }
    SaveDialog& save_dialog() override { return save_dialog_; }
    FolderDialog& folder_dialog() override { return folder_dialog_; }
    RecentFiles& recent_files() override { return recent_files_; }
    DesktopLauncher& desktop_launcher() override { return desktop_launcher_; }
    MainWindowTitle& main_window_title() override { return window_title_; }

    std::optional<std::string> start() override { return start_toolkit(); }

    int run(int argc, char** argv, const CommandTable& commands, DropBatches& drops, ChosenFiles& chosen,
            LaunchHandlers handlers) override {
        // Kept until the process ends: work still queued on the pool may reach for it.
        app_ = std::make_unique<DesktopApplication>();
        // The startup handler only refers to the caller's objects, so they have to outlive the
        // run.
        app_->on_startup([this, &commands, &drops, &chosen] {
            shell_ = std::make_unique<Shell>(commands, drops, chosen, options_);
            // A lookup instead of a pointer, since show_main_window() opens the window only after
            // this and it can be gone again.
            save_dialog_.set_parent([this] { return shell_->main_window(); });
            window_title_.set_window([this] { return shell_->main_window(); });
            folder_dialog_.set_parent([this] { return shell_->main_window(); });
            shell_->on_main_window_gone([this] { quit(); });
            // After the shell, on which its constructor registers a subscription handler.
            handover_ = std::make_unique<FileHandover>(*shell_);
            quit_on_termination_signals([this] { quit(); });
        });
        app_->on_activate(std::move(handlers.activate));
        app_->on_open(std::move(handlers.open));
        return app_->run(argc, argv);
    }

    void show_main_window() override {
        GtkWindow* window = shell_->main_window();
        if (!window) {
            window = shell_->open_window(identity::main_window_label);
            app_->add_window(window);
        }
        gtk_window_present(window);
    }

    void hand_over(std::vector<std::string> paths) override { handover_->hand_over(std::move(paths)); }

    void run_on_main_thread(std::function<void()> work) override {
        // While the main loop runs, a call from its own thread does the work before returning, and
        // so ahead of work that workers have queued; a worker's call returns without waiting.
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(work)),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    void quit() override { app_->quit(); }

private:
    ShellOptions options_ = default_shell_options();
    GlibWorkerPool pool_;
    GtkSaveDialog save_dialog_;
    // Notes the constructing thread as the main thread, which is why this object has to be made
    // there.
    GtkFolderDialog folder_dialog_;
    GtkRecentFiles recent_files_;
    GtkDesktopLauncher desktop_launcher_;
    GtkWindowTitle window_title_;
    // Destroyed in reverse order: the handover goes before the shell it refers to.
    std::unique_ptr<DesktopApplication> app_;
    std::unique_ptr<Shell> shell_;
    std::unique_ptr<FileHandover> handover_;
};

}  // namespace

std::unique_ptr<PlatformShell> make_gtk_platform_shell() { return std::make_unique<GtkPlatformShell>(); }

}  // namespace merkalo
