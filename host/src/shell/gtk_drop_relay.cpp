#include "shell/gtk_drop_relay.h"

#include <string>
#include <vector>

#include "core/drop_batches.h"
#include "shell/glib_handles.h"
#include "shell/gtk_shell.h"

namespace merkalo {
namespace {

// How the relay sees one web view's drags. The engine's own drop handlers are blocked and run
// only for the drops the relay passes on, so that a relayed drop is never also the engine's.
struct Relay {
    Shell* shell = nullptr;
    WebKitWebView* view = nullptr;
    std::vector<gulong> engine_drop_handlers;
    GObjectPtr<GdkDragContext> drag;  // the drag whose addresses are known or awaited
    bool have_addresses = false;
    std::vector<std::string> paths;  // its local files, in drop order
    bool drop_waiting = false;       // dropped before its addresses arrived
    gint x = 0, y = 0;
    guint time = 0;
    bool passing_on = false;
    bool announced = false;  // this view's page was told of drops

    void follow(GdkDragContext* context) {
        if (drag.get() == context) return;
        drag = GObjectPtr<GdkDragContext>::ref(context);
        have_addresses = false;
        paths.clear();
        drop_waiting = false;
    }
};

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

bool local_host(const char* host) {
    return !host || !*host || g_ascii_strcasecmp(host, "localhost") == 0 || g_strcmp0(host, g_get_host_name()) == 0;
}

// The local files among the addresses; links, remote files and other schemes are left out.
std::vector<std::string> local_files(GtkSelectionData* data) {
    std::vector<std::string> paths;
    GStrvPtr uris{gtk_selection_data_get_uris(data)};
    for (gchar** uri = uris.get(); uri && *uri; ++uri) {
        gchar* host_out = nullptr;
        GCharPtr path{g_filename_from_uri(*uri, &host_out, nullptr)};
        GCharPtr host{host_out};
        if (path && local_host(host.get())) paths.emplace_back(path.get());
    }
    return paths;
}

// The engine's own handling of the drop, as if the relay were not there.
gboolean pass_on(Relay* relay, GdkDragContext* context, gint x, gint y, guint time) {
    for (gulong id : relay->engine_drop_handlers) g_signal_handler_unblock(relay->view, id);
    relay->passing_on = true;
    gboolean handled = FALSE;
    g_signal_emit_by_name(relay->view, "drag-drop", context, x, y, time, &handled);
    relay->passing_on = false;
    for (gulong id : relay->engine_drop_handlers) g_signal_handler_block(relay->view, id);
    return handled;
}

// Once the drop's addresses are known: relay its local files, or pass it on.
gboolean settle(Relay* relay, GdkDragContext* context, gint x, gint y, guint time) {
    bool relays = !relay->paths.empty() && relay->view == relay->shell->main_view() &&
                  relay->shell->subscribed(relay->view, drop_event);
    if (!relays) return pass_on(relay, context, x, y, time);
    std::vector<std::string> paths = std::move(relay->paths);
    relay->paths.clear();
    relay->have_addresses = false;
    std::uint32_t batch = relay->shell->drops().add(paths);
    relay->announced = true;
    gtk_drag_finish(context, TRUE, FALSE, time);
    relay->shell->emit(relay->view, drop_event, drop_event_payload(batch, paths));
    return TRUE;
}

void on_data_received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                      gpointer user) {
    auto* relay = static_cast<Relay*>(user);
    if (gtk_selection_data_get_target(data) != uri_list()) return;
    relay->follow(context);
    relay->have_addresses = true;
    relay->paths = local_files(data);
    if (relay->drop_waiting) {
        relay->drop_waiting = false;
        if (!settle(relay, context, relay->x, relay->y, relay->time)) gtk_drag_finish(context, FALSE, FALSE, relay->time);
    }
}

gboolean on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer user) {
    auto* relay = static_cast<Relay*>(user);
    if (relay->passing_on) return FALSE;
    // A drag out of this program (a tile) is the page's own.
    if (gtk_drag_get_source_widget(context)) return pass_on(relay, context, x, y, time);
    if (relay->drag.get() == context && relay->have_addresses) return settle(relay, context, x, y, time);
    if (!g_list_find(gdk_drag_context_list_targets(context), uri_list())) return pass_on(relay, context, x, y, time);
    // Dropped before the addresses the engine asked for have arrived: ask, and settle then.
    relay->follow(context);
    relay->drop_waiting = true;
    relay->x = x;
    relay->y = y;
    relay->time = time;
    gtk_drag_get_data(GTK_WIDGET(relay->view), context, uri_list(), time);
    return TRUE;
}

// Drops are kept for the page that was told of them, not beyond it.
void forget_drops(Relay* relay) {
    if (relay->announced) relay->shell->drops().clear();
    relay->announced = false;
}

}  // namespace

void attach_drop_relay(Shell& shell, WebKitWebView* view) {
    auto* relay = new Relay;
    relay->shell = &shell;
    relay->view = view;
    guint drag_drop = g_signal_lookup("drag-drop", GTK_TYPE_WIDGET);
    const auto unblocked = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_UNBLOCKED);
    while (gulong id = g_signal_handler_find(view, unblocked, drag_drop, 0, nullptr, nullptr, nullptr)) {
        g_signal_handler_block(view, id);
        relay->engine_drop_handlers.push_back(id);
    }
    g_object_set_data_full(G_OBJECT(view), "merkalo-drop-relay", relay,
                           [](gpointer data) { delete static_cast<Relay*>(data); });
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), relay);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), relay);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer user) {
                         if (event == WEBKIT_LOAD_COMMITTED) forget_drops(static_cast<Relay*>(user));
                     }),
                     relay);
    g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer user) {
                         forget_drops(static_cast<Relay*>(user));
                     }),
                     relay);
}

}  // namespace merkalo
