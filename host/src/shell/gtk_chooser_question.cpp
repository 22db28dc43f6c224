#include "shell/gtk_chooser_question.h"

#include "shell/glib_handles.h"
#include "shell/gtk_recent_files.h"

#include <condition_variable>
#include <mutex>

namespace merkalo {

namespace {

// Shared by the waiting worker and the main thread.
struct Pending {
    const ChooserQuestion& question;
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
    auto* pending = static_cast<Pending*>(data);
    SaveDialogAnswer answer;
    {
        GObjectPtr<GtkNativeDialog> shown(dialog);  // the reference the dialog was made with
        if (response == GTK_RESPONSE_ACCEPT) {
            if (pending->question.keep_out_of_recent_files) keep_chosen_out_of_recent_files(GTK_FILE_CHOOSER(dialog));
            answer = read_answer(GTK_FILE_CHOOSER(dialog));
        }
    }
    // Notified under the lock: once the worker sees the answer, `pending` is gone.
    std::lock_guard lock(pending->mutex);
    pending->answer = std::move(answer);
    pending->answered = true;
    pending->answered_cv.notify_one();
}

gboolean show(gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    const auto& parent = pending->question.parent;
    GtkFileChooserNative* native = pending->question.make(parent ? parent() : nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    g_signal_connect(native, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
    return G_SOURCE_REMOVE;
}

}  // namespace

SaveDialogAnswer ask_on_main_thread(const ChooserQuestion& question) {
    Pending pending{question};
    // An idle source always runs on the thread that runs the main loop, never on this one.
    g_idle_add_full(G_PRIORITY_DEFAULT, show, &pending, nullptr);
    std::unique_lock lock(pending.mutex);
    pending.answered_cv.wait(lock, [&] { return pending.answered; });
    return std::move(pending.answer);
}

}  // namespace merkalo
