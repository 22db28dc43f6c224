// The GTK folder dialog of the export: asked from a worker, shown on the main thread over the main
// window, choosing a folder, answered here as a user would.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>

#include "../unit/save_test_support.h"
#include "shown_chooser.h"
#include "shell/gtk_folder_dialog.h"

namespace merkalo {
namespace {

TEST(FolderDialogGtk, ChoosesAFolderOverTheMainWindow) {
    test::ScratchFolder dir;
    GtkWidget* main = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(main);
    GtkFolderDialog dialog;
    dialog.set_parent([main] { return GTK_WINDOW(main); });

    // One dialog object serves both rounds, so the cancelled round also shows that an earlier
    // accepted folder does not leak into the next answer.
    for (bool accept : {true, false}) {
        // The launch policy matters: a deferred call would run ask() on this thread when the
        // result is fetched, and there it throws std::logic_error.
        auto answer = std::async(std::launch::async, [&] { return dialog.ask("Originalfotos exportieren"); });
        GtkFileChooserDialog* shown = test::wait_for_shown_chooser(30);
        ASSERT_NE(shown, nullptr);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(shown);
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(shown)), "Originalfotos exportieren");
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(shown)), GTK_WINDOW(main));
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(shown)));
        EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
        if (accept) {
            gtk_file_chooser_select_filename(chooser, dir.path().c_str());
            // Selecting runs once the chooser has loaded the folder above it.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // The iteration does not block, so the 10 ms sleep keeps the loop from spinning. If
            // the 30 seconds run out, the response is still sent and the worker is not left
            // waiting; the checks on the answer then judge the path.
            while (std::chrono::steady_clock::now() < until) {
                g_main_context_iteration(nullptr, FALSE);
                // Null while nothing is selected, otherwise a newly allocated string, so it is
                // compared before it is freed.
                char* chosen = gtk_file_chooser_get_filename(chooser);
                const bool there = chosen && dir.path() == chosen;
                g_free(chosen);
                if (there) break;
                g_usleep(10000);
            }
            gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_ACCEPT);
        } else {
            gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_CANCEL);
        }
        FolderDialogAnswer got = test::pump_until_ready(answer);
        if (accept) {
            EXPECT_EQ(got.kind, FolderDialogAnswer::Kind::Path);
            EXPECT_EQ(got.path, dir.path());
        } else {
            EXPECT_EQ(got.kind, FolderDialogAnswer::Kind::Cancelled);
        }
    }
    // The parent callback holds this raw pointer, so the window must outlive both rounds.
    gtk_widget_destroy(main);
}

TEST(FolderDialogGtk, AskingOnTheMainThreadIsAFaultNotAHang) {
    GtkFolderDialog dialog;
    // The thread that would wait for the answer is the one that has to run the dialog, so ask()
    // must throw before it waits.
    EXPECT_THROW(dialog.ask("t"), std::logic_error);
}

}  // namespace
}  // namespace merkalo
