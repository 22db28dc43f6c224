/*
 * Answers a GTK file chooser from a 20 ms timer on the main loop, so it gets on only while the
 * test pumps that loop. The first tick that finds a visible chooser records what it offers, then
 * cancels it or asks for the first wanted file. Later ticks compare the selection with the wanted
 * paths, both sorted, and accept once they are equal. After the answer the timer ends itself, and
 * the recorded values stay readable.
 */
#include "open_dialog.h"

#include <algorithm>

namespace merkalo::test {
namespace {

GtkFileChooserDialog* visible_chooser() {
    GtkFileChooserDialog* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            found = GTK_FILE_CHOOSER_DIALOG(w->data);
    // Only the list is freed; the windows in it belong to GTK.
    g_list_free(windows);
    return found;
}

std::string filter_name(GtkFileFilter* filter) {
    const char* name = filter ? gtk_file_filter_get_name(filter) : nullptr;
    return name ? name : "";
}

std::vector<std::string> selected(GtkFileChooser* chooser) {
    std::vector<std::string> paths;
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* n = names; n; n = n->next) paths.emplace_back(static_cast<char*>(n->data));
    // GTK hands over both the list and its strings, so both are freed once the paths are copied.
    g_slist_free_full(names, g_free);
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

OpenDialog::OpenDialog(std::vector<std::string> choose) : choose_(std::move(choose)) {
    std::sort(choose_.begin(), choose_.end());
    source_ = g_timeout_add(20, &OpenDialog::tick, this);
}

OpenDialog::~OpenDialog() {
    // `source_` is nonzero only while the timer is attached. A timer that outlived this object
    // would call step() on freed memory.
    if (source_) g_source_remove(source_);
    for (GtkFileFilter* f : filters_) g_object_unref(f);
    if (shown_filter_) g_object_unref(shown_filter_);
}

gboolean OpenDialog::tick(gpointer self) {
    auto* dialog = static_cast<OpenDialog*>(self);
    dialog->step();
    if (!dialog->done_) return G_SOURCE_CONTINUE;
    // GLib drops the source on the return below, so the id is cleared first and the destructor
    // does not remove it a second time.
    dialog->source_ = 0;
    return G_SOURCE_REMOVE;
}

std::vector<std::string> OpenDialog::filter_names() const {
    std::vector<std::string> names;
    for (GtkFileFilter* f : filters_) names.push_back(filter_name(f));
    return names;
}

std::string OpenDialog::shown_filter() const { return filter_name(shown_filter_); }

bool OpenDialog::lists(size_t index, const std::string& name, const std::string& content_type) const {
    if (index >= filters_.size()) return false;
    GtkFileFilterInfo info{};
    info.contains = GtkFileFilterFlags(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_MIME_TYPE);
    info.display_name = name.c_str();
    info.mime_type = content_type.c_str();
    return gtk_file_filter_filter(filters_[index], &info);
}

void OpenDialog::step() {
    // Once a dialog is found it is kept, so one object answers one dialog.
    if (!dialog_) {
        GtkFileChooserDialog* shown = visible_chooser();
        if (!shown) return;
        dialog_ = shown;
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(shown);
        const char* title = gtk_window_get_title(GTK_WINDOW(shown));
        title_ = title ? title : "";
        multiple_ = gtk_file_chooser_get_select_multiple(chooser);
        modal_ = gtk_window_get_modal(GTK_WINDOW(shown));
        parent_ = gtk_window_get_transient_for(GTK_WINDOW(shown));
        action_ = gtk_file_chooser_get_action(chooser);
        GSList* filters = gtk_file_chooser_list_filters(chooser);
        // Own references keep the filters usable by filter_names() and lists() after the dialog is
        // gone.
        for (GSList* f = filters; f; f = f->next) filters_.push_back(GTK_FILE_FILTER(g_object_ref(f->data)));
        g_slist_free(filters);
        if (GtkFileFilter* in_effect = gtk_file_chooser_get_filter(chooser))
            shown_filter_ = GTK_FILE_FILTER(g_object_ref(in_effect));
        if (choose_.empty()) {
            gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_CANCEL);
            done_ = true;
            return;
        }
        // Opens the folder; selecting each file in turn would keep only the last (the cursor
        // follows each one), so several are selected all at once below.
        gtk_file_chooser_select_filename(chooser, choose_.front().c_str());
        return;
    }
    // The folder loads in the background; the selection holds the files once it has.
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog_);
    const std::vector<std::string> now = selected(chooser);
    if (now == choose_) {
        selected_under_shown_filter_ = gtk_file_chooser_get_filter(chooser) == shown_filter_;
        gtk_dialog_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT);
        done_ = true;
        return;
    }
    // A selection that is not empty shows the folder has loaded, so the rest can now be added; the
    // next tick checks the result.
    if (!now.empty() && choose_.size() > 1) gtk_file_chooser_select_all(chooser);
    // On the 401st waiting tick the dialog is cancelled, and `selected_under_shown_filter_` stays
    // false.
    if (++waited_ticks_ > 400) {  // 8 s
        gtk_dialog_response(GTK_DIALOG(dialog_), GTK_RESPONSE_CANCEL);
        done_ = true;
    }
}

}  // namespace merkalo::test
