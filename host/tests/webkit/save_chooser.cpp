#include "save_chooser.h"

#include "shell/glib_handles.h"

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
    // A test that gave up leaves no dialog for its host's worker to wait on for good.
    if (dialog_ && gtk_widget_get_visible(dialog_)) gtk_dialog_response(GTK_DIALOG(dialog_), GTK_RESPONSE_CANCEL);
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
    // Turns of 20 ms: the chooser is asked again after this many, as a user clicks again.
    constexpr unsigned again_after = 25;
    if (!dialog_) {
        GtkWidget* shown = visible(is_save_chooser);
        if (!shown) return;
        dialog_ = GTK_WIDGET(g_object_ref(shown));
        put_in_path();
        return;  // the folder is taken on a later turn of the loop
    }
    if (!gtk_widget_get_visible(dialog_)) {
        done_ = true;
        return;
    }
    // The replace question runs its own loop, in which this source still ticks.
    if (GtkWidget* question = visible(is_question)) {
        gtk_dialog_response(GTK_DIALOG(question), GTK_RESPONSE_ACCEPT);
        return;
    }
    if (++turns_ % again_after != 1) return;
    // A chooser still loading its folder, slow under a sanitizer, refuses the answer and stays:
    // accepted only once it names the path, and the path put in again if it never does.
    GCharPtr chosen{gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog_))};
    if (chosen && path_ == chosen.get()) {
        gtk_dialog_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT);
    } else if (turns_ > 4 * again_after) {
        put_in_path();
    }
}

void SaveChooser::put_in_path() {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog_);
    const std::string folder = path_.substr(0, path_.rfind('/'));
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_file_chooser_set_current_name(chooser, path_.substr(path_.rfind('/') + 1).c_str());
}

}  // namespace merkalo::test
