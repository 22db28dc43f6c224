// The windows that show the interface, and the close request.
#include <algorithm>

#include "core/app_identity.h"
#include "core/asset_table.h"
#include "core/bridge_protocol.h"
#include "shell/glib_handles.h"
#include "shell/gtk_shell.h"

namespace merkalo {
namespace {

// The close request goes to the page when it has registered for it; the page completes it
// with window_destroy. Without a registration the window closes at once.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto* window = static_cast<Shell::Window*>(data);
    if (!window->events.contains(bridge::close_requested_event)) return FALSE;
    window->shell->emit(window->view, bridge::close_requested_event, nullptr);
    return TRUE;
}

// The interface's own icon for the frame and the task bar; none when SVG cannot be read here.
void set_icon(GtkWindow* window) {
    auto icon = serve_asset("/icon.svg");
    if (!icon) return;
    GObjectPtr<GdkPixbufLoader> owned_loader(gdk_pixbuf_loader_new_with_type("svg", nullptr));
    GdkPixbufLoader* loader = owned_loader.get();
    if (!loader) return;
    gdk_pixbuf_loader_set_size(loader, 128, 128);
    if (gdk_pixbuf_loader_write(loader, icon->bytes.data(), icon->bytes.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, pixbuf);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
}

}  // namespace

Shell::Window* Shell::create_window(const std::string& label, WindowPages pages) {
    auto entry = std::make_unique<Window>();
    entry->shell = this;
    entry->label = label;
    entry->interface_only = pages == WindowPages::InterfaceOnly;
    entry->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    entry->view = create_view();

    gtk_window_set_title(entry->window, identity::main_window_title);
    gtk_window_set_default_size(entry->window, identity::main_window_width, identity::main_window_height);
    gtk_window_set_position(entry->window, GTK_WIN_POS_CENTER);
    // The minimum is the web view's, so it holds for the inner size whatever the frame.
    gtk_widget_set_size_request(GTK_WIDGET(entry->view), identity::main_window_min_width,
                                identity::main_window_min_height);
    gtk_container_add(GTK_CONTAINER(entry->window), GTK_WIDGET(entry->view));

    g_signal_connect(entry->window, "delete-event", G_CALLBACK(on_delete_event), entry.get());
    g_signal_connect(entry->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* window = static_cast<Window*>(data);
                         window->shell->forget(window);
                     }),
                     entry.get());
    windows_.push_back(std::move(entry));
    return windows_.back().get();
}

GtkWindow* Shell::open_window(const std::string& label) {
    Window* window = create_window(label, WindowPages::InterfaceOnly);
    load_entry_page(window->view);
    gtk_widget_show_all(GTK_WIDGET(window->window));
    gtk_window_present(window->window);
    // Decoding the icon takes a while: the page's process starts and the window shows first.
    set_icon(window->window);
    return window->window;
}

void Shell::forget(Window* window) {
    bool was_main = window->label == identity::main_window_label;
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == window; });
    if (it != windows_.end()) windows_.erase(it);
    if (was_main && main_gone_) main_gone_();
}

Shell::Window* Shell::find(WebKitWebView* view) const {
    for (const auto& window : windows_)
        if (window->view == view) return window.get();
    return nullptr;
}

GtkWindow* Shell::main_window() const {
    for (const auto& window : windows_)
        if (window->label == identity::main_window_label) return window->window;
    return nullptr;
}

WebKitWebView* Shell::main_view() const {
    for (const auto& window : windows_)
        if (window->label == identity::main_window_label) return window->view;
    return nullptr;
}

GtkWindow* Shell::window_of(WebKitWebView* view) const {
    Window* window = find(view);
    return window ? window->window : nullptr;
}

}  // namespace merkalo
