#include "shell/gtk_save_dialog.h"

#include "shell/gtk_chooser_question.h"
#include "shell/gtk_file_patterns.h"

#include <stdexcept>
#include <thread>

namespace merkalo {

namespace {

GtkFileChooserNative* make_save_chooser(const SaveDialogRequest& request, GtkWindow* parent) {
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(request.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    // Replacing an earlier report by a slip of the keyboard costs evidence: ask first.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!request.folder.empty()) gtk_file_chooser_set_current_folder(chooser, request.folder.c_str());
    gtk_file_chooser_set_current_name(chooser, request.proposed_name.c_str());

    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter_name.c_str());
    gtk_file_filter_add_pattern(filter, any_case_pattern(request.extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    return native;
}

}  // namespace

SaveDialogAnswer GtkSaveDialog::ask(const SaveDialogRequest& request) {
    if (std::this_thread::get_id() == main_thread_) throw std::logic_error("the save dialog is asked from the main thread");
    // The host notes the file once it is saved; a save that fails or is left is none.
    return ask_on_main_thread(
        {parent_, [&request](GtkWindow* parent) { return make_save_chooser(request, parent); }, true});
}

}  // namespace merkalo
