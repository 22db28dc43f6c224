#include "shell/gtk_toolkit.h"

#include <gtk/gtk.h>
#include <glib-unix.h>

#include <csignal>

#include "core/app_identity.h"
#include "shell/glib_handles.h"

namespace merkalo {

std::optional<std::string> start_toolkit() {
    g_set_prgname(identity::identifier);
    g_set_application_name(identity::product_name);
    // No command line: the toolkit gets no arguments to interpret.
    GErrorSlot error;
    if (gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, error.out())) return std::nullopt;
    return std::string(error.message_or("Die Anzeige ist nicht verfügbar."));
}

void quit_on_termination_signals(std::function<void()> quit) {
    auto* kept = new std::function<void()>(std::move(quit));  // lives as long as the process
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        g_unix_signal_add(signal, [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_CONTINUE;
        }, kept);
}

}  // namespace merkalo
