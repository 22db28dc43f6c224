#include "save_chooser.h"

namespace merkalo::test {
namespace {

// The visible toplevel of this kind: a save chooser, or the question over it.
GtkWidget* visible(bool (*is)(GtkWidget*)) {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (is(GTK_WIDGET(w->data)) && gtk_widget_get_visible(GTK_WIDGET(w->data))) found = GTK_WIDGET(w->data);
    g_list_free(windows);
    return found;
}

bool is_save_chooser(GtkWidget* w) {
    return GTK_IS_FILE_CHOOSER_DIALOG(w) && gtk_file_chooser_get_action(GTK_FILE_CHOOSER(w)) == GTK_FILE_CHOOSER_ACTION_SAVE;
}

bool is_question(GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w); }

}  // namespace

SaveChooser::SaveChooser(std::string path) : path_(std::move(path)) {
    source_ = g_timeout_add(20, &SaveChooser::tick, this);
}

SaveChooser::~SaveChooser() {
    if (source_) g_source_remove(source_);
    if (dialog_) g_object_unref(dialog_);
}

gboolean SaveChooser::tick(gpointer self) {
    auto* chooser = static_cast<SaveChooser*>(self);
    chooser->step();
    if (!chooser->done_) return G_SOURCE_CONTINUE;
    chooser->source_ = 0;
    return G_SOURCE_REMOVE;
}

void SaveChooser::step() {
    if (!dialog_) {
        GtkWidget* shown = visible(is_save_chooser);
        if (!shown) return;
        dialog_ = GTK_WIDGET(g_object_ref(shown));
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(shown);
        const std::string folder = path_.substr(0, path_.rfind('/'));
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
        gtk_file_chooser_set_current_name(chooser, path_.substr(path_.rfind('/') + 1).c_str());
        return;  // the folder is taken on the next turn of the loop
    }
    if (!accepted_) {
        accepted_ = true;
        gtk_dialog_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT);
        return;
    }
    // The replace question runs its own loop, in which this source still ticks.
    if (GtkWidget* question = visible(is_question)) {
        gtk_dialog_response(GTK_DIALOG(question), GTK_RESPONSE_ACCEPT);
        return;
    }
    done_ = !gtk_widget_get_visible(dialog_);
}

}  // namespace merkalo::test
