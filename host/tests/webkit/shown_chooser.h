#pragma once
// For the tests of the GTK dialogs asked from a worker: the main loop pumped until the dialog is
// on the screen, and until the worker has its answer.
#include <gtk/gtk.h>

#include <chrono>
#include <future>

namespace merkalo::test {

// The visible file chooser dialog once one shows; nullptr after `seconds`.
inline GtkFileChooserDialog* wait_for_shown_chooser(int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        GList* windows = gtk_window_list_toplevels();
        GtkFileChooserDialog* found = nullptr;
        for (GList* w = windows; w; w = w->next) {
            if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
                found = GTK_FILE_CHOOSER_DIALOG(w->data);
        }
        g_list_free(windows);
        if (found) return found;
        g_usleep(10000);
    }
    return nullptr;
}

// The worker's answer, the main loop running meanwhile (the dialog answers on it).
template <class Answer>
Answer pump_until_ready(std::future<Answer>& answer) {
    while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }
    return answer.get();
}

}  // namespace merkalo::test
