// The bridge's own operations: host events to the page, subscriptions, destroying a window.
#include "core/bridge_protocol.h"
#include "core/bridge_script.h"
#include "shell/gtk_shell.h"

namespace merkalo {

void Shell::subscribe(WebKitWebView* view, std::string event) {
    Window* window = find(view);
    if (!window) return;
    // Compared before the next line moves `event` into the set.
    bool restart_news = event == bridge::interface_restarted_event && window->restarted;
    auto [it, added] = window->events.insert(std::move(event));
    // The insertion has to come first, because emit drops events the page has not subscribed to.
    // Clearing the flag keeps a repeated subscription from delivering the news again.
    if (restart_news) {
        window->restarted = false;
        emit(view, bridge::interface_restarted_event, nullptr);
    }
    // Uses the stored string, as `event` has been moved from; subscribing twice to one event calls
    // back once.
    if (added && subscribed_) subscribed_(view, *it);
}

bool Shell::subscribed(WebKitWebView* view, std::string_view event) const {
    Window* window = find(view);
    return window && window->events.contains(event);
}

void Shell::emit(WebKitWebView* view, std::string_view event, const nlohmann::json& payload) {
    if (!subscribed(view, event)) return;
    std::string script = event_delivery_script(event, payload);
    // Runs without a completion callback, so a failing script goes unnoticed here.
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void Shell::destroy_window_later(WebKitWebView* view) {
    // After the reply has gone out; the view may be gone by then.
    struct Job {
        Shell* shell;
        std::weak_ptr<int> alive;
        WebKitWebView* view;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* job = static_cast<Job*>(data);
            // Checked before `shell` is touched, which would dangle once the shell is gone.
            if (job->alive.expired()) return G_SOURCE_REMOVE;
            // The view pointer is only compared with those of open windows, so a stale one finds
            // nothing. Destroying the widget triggers forget, which erases the entry.
            if (Window* window = job->shell->find(job->view)) gtk_widget_destroy(GTK_WIDGET(window->window));
            return G_SOURCE_REMOVE;
        },
        new Job{this, alive_, view}, [](gpointer data) { delete static_cast<Job*>(data); });
}

}  // namespace merkalo
