/*
 * Installs a callback that copies each noted path and media type into a heap record and passes it
 * to the default main context, where it becomes a recent-files entry.
 */
#include "shell/gtk_recent_files.h"

#include <gtk/gtk.h>

#include <string>

#include "core/app_identity.h"
#include "core/recent_files.h"
#include "shell/glib_handles.h"

namespace merkalo {
namespace {

struct Noted {
    std::string path;
    std::string mime_type;
};

gboolean add_on_main_thread(gpointer data) {
    auto* noted = static_cast<Noted*>(data);
    // A path that cannot become a URI, such as a relative one, is skipped silently.
    if (GCharPtr uri{g_filename_to_uri(noted->path.c_str(), nullptr, nullptr)}) {
        GCharPtr exec{g_strdup_printf("%s %%u", identity::package_name)};
        GtkRecentData entry{};
        entry.mime_type = noted->mime_type.data();
        entry.app_name = const_cast<gchar*>(identity::product_name);
        entry.app_exec = exec.get();
        gtk_recent_manager_add_full(gtk_recent_manager_get_default(), uri.get(), &entry);
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

void use_gtk_recent_files() {
    set_recent_files([](const std::string& path, std::string_view mime_type) {
        // The record must outlive this call, since the main loop may run later; the destroy
        // callback frees it.
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, add_on_main_thread,
                                   new Noted{path, std::string(mime_type)},
                                   [](gpointer data) { delete static_cast<Noted*>(data); });
    });
}

}  // namespace merkalo
