/*
 * Describes a native folder chooser as a question and lets ask_on_main_thread show it, while the
 * calling worker blocks for the answer.
 */
#include "shell/gtk_folder_dialog.h"

#include "shell/gtk_chooser_question.h"

#include <stdexcept>
#include <string>

namespace merkalo {

FolderDialogAnswer GtkFolderDialog::ask(const std::string& title) {
    // On the main thread the wait would block the very loop that has to show the chooser.
    if (std::this_thread::get_id() == main_thread_) throw std::logic_error("the folder dialog is asked from the main thread");
    // `title` can be captured by reference because this call returns only after the chooser has
    // been made and answered.
    return ask_on_main_thread({parent_, [&title](GtkWindow* parent) {
                                   GtkFileChooserNative* native = gtk_file_chooser_native_new(
                                       title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
                                   GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
                                   gtk_file_chooser_set_local_only(chooser, TRUE);
                                   // In the user's folders, not in the recent files, which list no
                                   // folders to choose.
                                   gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
                                   return native;
                               }});
}

}  // namespace merkalo
