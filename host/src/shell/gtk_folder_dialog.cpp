#include "shell/gtk_folder_dialog.h"

#include "shell/glib_handles.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>

namespace merkalo {

namespace {

struct Question {
    GtkFolderDialog* owner = nullptr;
    const std::function<GtkWindow*()>* parent = nullptr;
    std::string title;
    std::mutex mutex;
    std::condition_variable answered_cv;
    bool answered = false;
    FolderDialogAnswer answer;
};

FolderDialogAnswer read_answer(GtkFileChooser* chooser) {
    FolderDialogAnswer answer;
    GObjectPtr<GFile> folder(gtk_file_chooser_get_file(chooser));
    if (!folder) return answer;
    if (g_file_has_uri_scheme(folder.get(), "file")) {
        if (GCharPtr path{g_file_get_path(folder.get())}) answer = {FolderDialogAnswer::Kind::Path, path.get()};
    }
    if (answer.kind == FolderDialogAnswer::Kind::Cancelled) {
        GCharPtr uri{g_file_get_uri(folder.get())};
        answer = {FolderDialogAnswer::Kind::Address, uri ? uri.get() : ""};
    }
    return answer;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* q = static_cast<Question*>(data);
    FolderDialogAnswer answer;
    {
        GObjectPtr<GtkNativeDialog> shown(dialog);  // the reference the dialog was made with
        if (response == GTK_RESPONSE_ACCEPT) answer = read_answer(GTK_FILE_CHOOSER(dialog));
    }
    std::lock_guard lock(q->mutex);  // once the worker sees the answer, `q` is gone
    q->answer = std::move(answer);
    q->answered = true;
    q->answered_cv.notify_one();
}

gboolean show_on_main_thread(gpointer data) {
    auto* q = static_cast<Question*>(data);
    GtkWindow* parent = *q->parent ? (*q->parent)() : nullptr;
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        q->title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(native), TRUE);
    // In the user's folders, not in the recent files, which list no folders to choose.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(native), g_get_home_dir());
    g_signal_connect(native, "response", G_CALLBACK(on_response), q);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
    return G_SOURCE_REMOVE;
}

}  // namespace

FolderDialogAnswer GtkFolderDialog::ask(const std::string& title) {
    if (std::this_thread::get_id() == main_thread_) throw std::logic_error("the folder dialog is asked from the main thread");
    Question q;
    q.owner = this;
    q.parent = &parent_;
    q.title = title;
    g_idle_add_full(G_PRIORITY_DEFAULT, show_on_main_thread, &q, nullptr);
    std::unique_lock lock(q.mutex);
    q.answered_cv.wait(lock, [&] { return q.answered; });
    return std::move(q.answer);
}

}  // namespace merkalo
