/*
 * Pairs the bridge's answers with finished loads through a table stored on the view, one queue per
 * address. The scheme handler calls remember_view when a request arrives and keep_until_delivered
 * just before it finishes the request; on_finished then releases from the front of the queue. A
 * view that attach_answer_holds has not prepared has no table, and nothing is kept for it.
 */
#include "shell/webkit_answer_holds.h"

#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "core/bridge_protocol.h"
#include "shell/glib_handles.h"

namespace merkalo {
namespace {

constexpr const char* kHolds = "merkalo-answer-holds";
constexpr const char* kView = "merkalo-request-view";  // on a request: a weak reference to its view

// The answers to one address not yet finished, and loads that finished before their answer
// was kept (a page that gave up waiting): such an answer goes at once.
struct Line {
    std::deque<std::shared_ptr<void>> answers;
    // A load that finishes with no answer queued raises this to 1; the next answer lowers it to 0
    // and is not queued.
    std::size_t finished_early = 0;
};

struct Holds {
    std::map<std::string, Line, std::less<>> lines;
};

Holds* holds_of(WebKitWebView* view) { return static_cast<Holds*>(g_object_get_data(G_OBJECT(view), kHolds)); }

void on_finished(WebKitWebResource* resource, gpointer view) {
    Holds* holds = holds_of(WEBKIT_WEB_VIEW(view));
    const char* uri = webkit_web_resource_get_uri(resource);
    if (!holds || !uri) return;
    Line& line = holds->lines[uri];
    if (line.answers.empty()) {
        ++line.finished_early;
    } else {
        // Empty holds take a place too; otherwise this would release a later answer's hold too
        // early.
        line.answers.pop_front();
    }
}

void on_load_started(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest*, gpointer) {
    const char* uri = webkit_web_resource_get_uri(resource);
    // Loads of other addresses queue no hold, so counting them would only fill the table.
    if (!uri || !std::string_view(uri).starts_with(bridge::ipc_base)) return;
    // Disconnected when the view goes.
    g_signal_connect_object(resource, "finished", G_CALLBACK(on_finished), view, GConnectFlags(0));
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // The page that was told is gone: none of its loads will finish.
    if (event == WEBKIT_LOAD_STARTED)
        if (Holds* holds = holds_of(view)) holds->lines.clear();
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
    if (Holds* holds = holds_of(view)) holds->lines.clear();
}

}  // namespace

void attach_answer_holds(WebKitWebView* view) {
    // The view owns the table, so holds still waiting go with it.
    g_object_set_data_full(G_OBJECT(view), kHolds, new Holds, [](gpointer p) { delete static_cast<Holds*>(p); });
    g_signal_connect(view, "resource-load-started", G_CALLBACK(on_load_started), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
}

void remember_view(WebKitURISchemeRequest* request, WebKitWebView* view) {
    // On the heap because GLib tracks a GWeakRef by its address, which must stay the same until it
    // is cleared.
    auto* ref = new GWeakRef;
    g_weak_ref_init(ref, view);
    g_object_set_data_full(G_OBJECT(request), kView, ref, [](gpointer p) {
        auto* weak = static_cast<GWeakRef*>(p);
        g_weak_ref_clear(weak);
        delete weak;
    });
}

void keep_until_delivered(WebKitURISchemeRequest* request, std::shared_ptr<void> hold) {
    auto* ref = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(request), kView));
    // The weak reference yields a strong one, so the view stays alive until this function returns.
    GObjectPtr<WebKitWebView> view{ref ? WEBKIT_WEB_VIEW(g_weak_ref_get(ref)) : nullptr};
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    Holds* holds = view ? holds_of(view.get()) : nullptr;
    if (!holds || !uri) return;
    Line& line = holds->lines[uri];
    if (line.finished_early > 0) {
        --line.finished_early;
        // Returning drops only this reference; a bytes reply still carries its own.
        return;
    }
    line.answers.push_back(std::move(hold));
}

}  // namespace merkalo
