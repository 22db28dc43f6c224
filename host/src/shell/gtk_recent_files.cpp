#include "shell/gtk_recent_files.h"

#include <gtk/gtk.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/app_identity.h"
#include "shell/glib_handles.h"

namespace merkalo {
namespace {

struct Noted {
    std::string path;
    std::string mime_type;
};

// What the desktop runs to open a noted file: the command of the menu entry, which finds the
// installed program on the PATH (the application identifier is no command).
std::string open_command() { return std::string(identity::package_name) + " %u"; }

void add_entry(const char* uri, const std::string& mime_type) {
    std::string exec = open_command();
    GtkRecentData entry{};
    entry.mime_type = const_cast<gchar*>(mime_type.c_str());
    entry.app_name = const_cast<gchar*>(identity::product_name);
    entry.app_exec = exec.data();
    gtk_recent_manager_add_full(gtk_recent_manager_get_default(), uri, &entry);
}

// A file a chooser adds to the recent files that was not there before it was chosen.
struct ChooserEntry {
    std::string uri;
    gint64 chosen_at;      // monotonic microseconds
    std::string noted_as;  // the media type the host noted it with meanwhile; empty: not noted
};

std::vector<ChooserEntry>& chooser_entries() {
    static std::vector<ChooserEntry> entries;  // main thread only
    return entries;
}

gboolean add_on_main_thread(gpointer data) {
    auto* noted = static_cast<Noted*>(data);
    if (GCharPtr uri{g_filename_to_uri(noted->path.c_str(), nullptr, nullptr)}) {
        // A chooser's add that arrives after this note must not take it out.
        for (ChooserEntry& entry : chooser_entries())
            if (entry.uri == uri.get()) entry.noted_as = noted->mime_type;
        add_entry(uri.get(), noted->mime_type);
    }
    return G_SOURCE_REMOVE;
}

// Whether the entry's registration for this program is a chooser's: GtkRecentManager gives it the
// program's name (g_get_prgname) as its command, where the host notes open_command().
bool added_by_a_chooser(GtkRecentInfo* info) {
    const gchar* exec = nullptr;
    if (!gtk_recent_info_get_application_info(info, g_get_application_name(), &exec, nullptr, nullptr) || !exec)
        return false;
    std::string_view command(exec);
    return command.substr(0, command.find(' ')) == g_get_prgname();
}

// The chooser's add arrives a moment after the choice (it asks for the file's type first); each
// change of the list looks whether it has: the entry goes again, or, when the host noted the file
// itself meanwhile, gets the host's note back.
void on_recent_files_changed(GtkRecentManager* manager, gpointer) {
    constexpr gint64 given_up_after = 60 * G_USEC_PER_SEC;  // the recent files may be switched off
    const gint64 now = g_get_monotonic_time();
    std::erase_if(chooser_entries(), [&](const ChooserEntry& entry) {
        GtkRecentInfo* info = gtk_recent_manager_lookup_item(manager, entry.uri.c_str(), nullptr);
        const bool arrived = info && added_by_a_chooser(info);
        if (info) gtk_recent_info_unref(info);
        if (!arrived) return now - entry.chosen_at > given_up_after;
        if (entry.noted_as.empty()) {
            gtk_recent_manager_remove_item(manager, entry.uri.c_str(), nullptr);
        } else {
            add_entry(entry.uri.c_str(), entry.noted_as);
        }
        return true;
    });
}

}  // namespace

void GtkRecentFiles::add(const std::string& path, std::string_view mime_type) {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, add_on_main_thread, new Noted{path, std::string(mime_type)},
                               [](gpointer data) { delete static_cast<Noted*>(data); });
}

void keep_chosen_out_of_recent_files(GtkFileChooser* chooser) {
    GtkRecentManager* manager = gtk_recent_manager_get_default();
    [[maybe_unused]] static const gulong watching =
        g_signal_connect(manager, "changed", G_CALLBACK(on_recent_files_changed), nullptr);
    GObjectListPtr files(gtk_file_chooser_get_files(chooser));
    for (GSList* f = files.get(); f; f = f->next) {
        GCharPtr uri{g_file_get_uri(G_FILE(f->data))};
        if (!uri) continue;
        // One that was there already is left: the list cannot take back just the chooser's part.
        if (GtkRecentInfo* known = gtk_recent_manager_lookup_item(manager, uri.get(), nullptr)) {
            gtk_recent_info_unref(known);
            continue;
        }
        chooser_entries().push_back({uri.get(), g_get_monotonic_time(), {}});
    }
}

}  // namespace merkalo
