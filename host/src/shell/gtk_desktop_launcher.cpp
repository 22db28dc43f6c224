/*
 * Turns paths into file URIs and hands them to the desktop through asynchronous GIO calls. One
 * heap-allocated Pending travels along as the callbacks' user data; whichever step ends the chain
 * moves its callback out, frees it and then reports the result. Opening goes straight to the
 * default application. Showing asks for the session bus, then calls the file manager, and turns to
 * launching the folder when either step fails.
 */
#include "shell/gtk_desktop_launcher.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "shell/glib_handles.h"

namespace merkalo {
namespace {

constexpr const char* kFileManager = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";

struct Pending {
    DesktopLauncher::Done done;
    std::string uri;
    std::string folder_uri;  // for showing: opened when the file manager does not answer
};

std::string uri_of(const std::string& path) {
    GCharPtr uri{g_filename_to_uri(path.c_str(), nullptr, nullptr)};
    return uri ? uri.get() : std::string();
}

std::string folder_uri_of(const std::string& path) {
    GCharPtr folder{g_path_get_dirname(path.c_str())};
    return uri_of(folder.get());
}

// Lets the desktop show that an application is starting, on the window's display.
GObjectPtr<GAppLaunchContext> launch_context() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return GObjectPtr<GAppLaunchContext>(g_app_launch_context_new());
    return GObjectPtr<GAppLaunchContext>(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
}

// Takes over `pending` and reports exactly once: false within this call for an empty URI,
// otherwise from the callback. `uri` may refer into `pending`, so it must not be read after the
// delete.
void launch_default(const std::string& uri, Pending* pending) {
    if (uri.empty()) {
        auto done = std::move(pending->done);
        delete pending;
        return done(false);
    }
    auto context = launch_context();
    g_app_info_launch_default_for_uri_async(
        uri.c_str(), context.get(), nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* pending = static_cast<Pending*>(data);
            GErrorSlot error;
            const bool launched = g_app_info_launch_default_for_uri_finish(result, error.out());
            if (!launched) g_warning("no default application for %s: %s", pending->uri.c_str(), error.message_or("?"));
            auto done = std::move(pending->done);
            delete pending;
            done(launched);
        },
        pending);
}

void on_show_items(GObject* bus, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    GErrorSlot error;
    if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, error.out())) {
        g_variant_unref(reply);
        auto done = std::move(pending->done);
        delete pending;
        return done(true);
    }
    // The URI is replaced too, so that a warning about a failed launch names the folder that was
    // tried.
    pending->uri = pending->folder_uri;
    launch_default(pending->uri, pending);
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, nullptr));
    if (!bus) {
        pending->uri = pending->folder_uri;
        return launch_default(pending->uri, pending);
    }
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    // g_variant_new empties the builder into the tuple, and the call takes over the floating
    // tuple, so neither is released here.
    g_variant_builder_add(&items, "s", pending->uri.c_str());
    // A file manager that the bus starts on demand answers too.
    g_dbus_connection_call(bus.get(), kFileManager, kFileManagerPath, kFileManager, "ShowItems",
                           g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           on_show_items, pending);
}

}  // namespace

void GtkDesktopLauncher::open_file(const std::string& path, Done done) {
    const std::string uri = uri_of(path);
    launch_default(uri, new Pending{std::move(done), uri, {}});
}

void GtkDesktopLauncher::show_in_folder(const std::string& path, Done done) {
    auto* pending = new Pending{std::move(done), uri_of(path), folder_uri_of(path)};
    if (pending->uri.empty()) return launch_default(pending->folder_uri, pending);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, pending);
}

}  // namespace merkalo
