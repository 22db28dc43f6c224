#include "shell/gtk_save_dialog.h"

#include "shell/glib_handles.h"
#include "shell/gtk_file_patterns.h"
#include "shell/gtk_recent_files.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace merkalo {

namespace {

// One question, shared by the waiting worker and the main thread.
struct Question {
    GtkSaveDialog* owner = nullptr;
    GtkWindow* parent = nullptr;
    SaveDialogRequest request;
    std::mutex mutex;
    std::condition_variable answered_cv;
    bool answered = false;
    SaveDialogAnswer answer;
};

SaveDialogAnswer read_answer(GtkFileChooser* chooser) {
    SaveDialogAnswer answer;
    GObjectPtr<GFile> file(gtk_file_chooser_get_file(chooser));
    if (!file) return answer;  // nothing chosen counts as cancelled
    if (g_file_has_uri_scheme(file.get(), "file")) {
        if (GCharPtr path{g_file_get_path(file.get())}) answer = {SaveDialogAnswer::Kind::Path, path.get()};
    }
    if (answer.kind == SaveDialogAnswer::Kind::Cancelled) {
        GCharPtr uri{g_file_get_uri(file.get())};
        answer = {SaveDialogAnswer::Kind::Address, uri ? uri.get() : ""};
    }
    return answer;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* q = static_cast<Question*>(data);
    SaveDialogAnswer answer;
    {
        GObjectPtr<GtkNativeDialog> shown(dialog);  // the reference the dialog was made with
        if (response == GTK_RESPONSE_ACCEPT) {
            // The host notes the file once it is saved; a save that fails or is left is none.
            keep_chosen_out_of_recent_files(GTK_FILE_CHOOSER(dialog));
            answer = read_answer(GTK_FILE_CHOOSER(dialog));
        }
    }
    // Notified under the lock: once the worker sees the answer, `q` is gone.
    std::lock_guard lock(q->mutex);
    q->answer = std::move(answer);
    q->answered = true;
    q->answered_cv.notify_one();
}

gboolean show_on_main_thread(gpointer data) {
    auto* q = static_cast<Question*>(data);
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        q->request.title.c_str(), q->parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    // Replacing an earlier report by a slip of the keyboard costs evidence: ask first.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!q->request.folder.empty()) gtk_file_chooser_set_current_folder(chooser, q->request.folder.c_str());
    gtk_file_chooser_set_current_name(chooser, q->request.proposed_name.c_str());

    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, q->request.filter_name.c_str());
    gtk_file_filter_add_pattern(filter, any_case_pattern(q->request.extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference

    g_signal_connect(native, "response", G_CALLBACK(on_response), q);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
    return G_SOURCE_REMOVE;
}

}  // namespace

SaveDialogAnswer GtkSaveDialog::ask(const SaveDialogRequest& request) {
    if (std::this_thread::get_id() == main_thread_) throw std::logic_error("the save dialog is asked from the main thread");

    Question q;
    q.owner = this;
    q.request = request;
    // An idle source always runs on the thread that runs the main loop, never on this one.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* question = static_cast<Question*>(data);
            const auto& parent = question->owner->parent_;
            question->parent = parent ? parent() : nullptr;
            return show_on_main_thread(data);
        },
        &q, nullptr);

    std::unique_lock lock(q.mutex);
    q.answered_cv.wait(lock, [&] { return q.answered; });
    return std::move(q.answer);
}

}  // namespace merkalo
