#include "shell/gtk_file_chooser.h"

#include "shell/glib_handles.h"
#include "shell/gtk_file_patterns.h"
#include "shell/gtk_recent_files.h"

#include <gtk/gtk.h>

#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace merkalo {
namespace {

// The kinds of file the interface's pickers offer, recognised by a MIME type of the request.
struct Kind {
    std::string_view recognised_by;  // a MIME type, or a prefix ending in '/'
    const char* name;
    std::initializer_list<const char*> mime_types;
    std::initializer_list<const char*> extensions;
};

constexpr std::string_view project_type = "application/json";

const Kind kinds[] = {
    {project_type, "MerkaloBilder-Projekt", {}, {"merkalobilder", "json"}},
    // Before "Bilder": the plan picker offers images too, and only it offers PDF files.
    {"application/pdf", "Pläne", {"image/jpeg", "image/png", "image/webp", "application/pdf"},
     {"jpg", "jpeg", "png", "webp", "pdf"}},
    {"image/", "Bilder", {"image/jpeg", "image/png", "image/webp"}, {"jpg", "jpeg", "png", "webp"}},
    {"text/plain", "Textdateien", {"text/plain"}, {"txt"}},
};

bool recognises(const Kind& kind, std::string_view type) {
    if (kind.recognised_by.ends_with('/')) return type.starts_with(kind.recognised_by);
    return type == kind.recognised_by;
}

const Kind* kind_of(WebKitFileChooserRequest* request) {
    const gchar* const* types = webkit_file_chooser_request_get_mime_types(request);
    for (const Kind& kind : kinds)
        for (const gchar* const* type = types; type && *type; ++type)
            if (recognises(kind, *type)) return &kind;
    return nullptr;
}

void add_filters(GtkFileChooser* chooser, const Kind* kind) {
    // A picker without a known kind lists everything, as a picker without `accept` does.
    if (!kind) return;
    GtkFileFilter* own = gtk_file_filter_new();
    gtk_file_filter_set_name(own, kind->name);
    for (const char* type : kind->mime_types) gtk_file_filter_add_mime_type(own, type);
    for (const char* extension : kind->extensions) gtk_file_filter_add_pattern(own, any_case_pattern(extension).c_str());
    gtk_file_chooser_add_filter(chooser, own);  // the first filter is the one shown
    // The offered types are only a filter: the interface judges every file by its content.
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, "Alle Dateien");
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(chooser, all);
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Both references were taken for the dialog's lifetime; it ends here.
    GObjectPtr<GtkNativeDialog> owned_dialog(dialog);
    auto* chosen = static_cast<ChosenFiles*>(g_object_get_data(G_OBJECT(dialog), "merkalo-chosen"));
    GObjectPtr<WebKitFileChooserRequest> request(static_cast<WebKitFileChooserRequest*>(data));
    std::vector<GCharPtr> paths;
    if (response == GTK_RESPONSE_ACCEPT) {
        // Photos are no recent files; a project becomes one once it has opened (project_opened).
        keep_chosen_out_of_recent_files(GTK_FILE_CHOOSER(dialog));
        GObjectListPtr files(gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog)));
        for (GSList* f = files.get(); f; f = f->next)
            if (GCharPtr path{g_file_get_path(G_FILE(f->data))}) paths.push_back(std::move(path));
    }
    // The project chooser's file goes to the recent files once the page reports it open.
    if (g_object_get_data(G_OBJECT(dialog), "merkalo-project-chooser")) {
        if (paths.size() == 1) chosen->choose_project(paths[0].get());
        else chosen->forget_project();
    }
    // Stamped now, as the engine notes each file's state when it takes the choice.
    if (!paths.empty()) {
        std::vector<ChosenFile> files;
        for (const auto& path : paths)
            if (auto stamp = stamp_of_path(path.get())) files.push_back({path.get(), *stamp});
        if (files.size() == paths.size())
            chosen->add(std::move(files));
    }
    // The page reads local files only; a choice without any counts as cancelled.
    if (paths.empty()) {
        webkit_file_chooser_request_cancel(request.get());
    } else {
        std::vector<const gchar*> names;
        for (const auto& path : paths) names.push_back(path.get());
        names.push_back(nullptr);
        webkit_file_chooser_request_select_files(request.get(), names.data());
    }
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer chosen) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    const bool multiple = webkit_file_chooser_request_get_select_multiple(request);
    GtkFileChooserNative* native = gtk_file_chooser_native_new(multiple ? "Dateien auswählen" : "Datei auswählen",
                                                               parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    const Kind* kind = kind_of(request);
    add_filters(chooser, kind);
    if (kind == &kinds[0]) g_object_set_data(G_OBJECT(native), "merkalo-project-chooser", GINT_TO_POINTER(1));
    g_object_set_data(G_OBJECT(native), "merkalo-chosen", chosen);
    g_signal_connect(native, "response", G_CALLBACK(on_response), g_object_ref(request));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
    return TRUE;  // answered here; the engine shows no dialog of its own
}

}  // namespace

void attach_file_chooser(WebKitWebView* view, ChosenFiles& chosen) {
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), &chosen);
}

}  // namespace merkalo
