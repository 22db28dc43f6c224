/*
 * Turns the signals of a GtkApplication into calls of three stored callbacks. The constructor
 * connects the handlers, the owner sets the callbacks, and run() then lets GTK emit startup,
 * activate or open. Callbacks are looked up when a signal arrives, so they may be set after
 * construction but should be in place before run(); an unset one is skipped.
 */
#include "shell/gtk_application.h"

#include "core/app_identity.h"
#include "shell/glib_handles.h"

namespace merkalo {

DesktopApplication::DesktopApplication()
    : app_(gtk_application_new(identity::identifier, G_APPLICATION_HANDLES_OPEN)) {
    // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast; it
    // can therefore capture nothing, and the object travels as the user data.
    g_signal_connect(app_.get(), "startup", G_CALLBACK(+[](GApplication*, gpointer self) {
                         auto* app = static_cast<DesktopApplication*>(self);
                         if (app->startup_) app->startup_();
                     }),
                     this);
    g_signal_connect(app_.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                         auto* app = static_cast<DesktopApplication*>(self);
                         if (app->activate_) app->activate_();
                     }),
                     this);
    g_signal_connect(app_.get(), "open",
                     G_CALLBACK(+[](GApplication*, GFile** files, gint count, gchar*, gpointer self) {
                         auto* app = static_cast<DesktopApplication*>(self);
                         std::vector<std::string> paths;
                         // Only local files: the page reads them through the host by position.
                         for (gint i = 0; i < count; ++i)
                             if (GCharPtr path{g_file_get_path(files[i])}) paths.emplace_back(path.get());
                         // When no file has a local path, the start counts as one without files,
                         // so it is not silently lost.
                         if (paths.empty()) {
                             if (app->activate_) app->activate_();
                         } else if (app->open_) {
                             app->open_(std::move(paths));
                         }
                     }),
                     this);
}

DesktopApplication::~DesktopApplication() = default;

int DesktopApplication::run(int argc, char** argv) { return g_application_run(G_APPLICATION(app_.get()), argc, argv); }

void DesktopApplication::quit() { g_application_quit(G_APPLICATION(app_.get())); }

void DesktopApplication::add_window(GtkWindow* window) { gtk_application_add_window(app_.get(), window); }

}  // namespace merkalo
