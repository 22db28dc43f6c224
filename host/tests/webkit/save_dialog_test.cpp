// The GTK save dialog: asked from a worker, shown on the main thread over the main window,
// answered here as a user would.
#include <utility>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <future>
#include <string>

#include <sys/stat.h>

#include "../unit/save_test_support.h"
#include "shown_chooser.h"
#include "harness.h"
#include "save_chooser.h"
#include "shell/gtk_save_dialog.h"

namespace merkalo {
namespace {

TEST(SaveDialogGtk, ShowsTheRequestOverTheMainWindowAndReturnsTheChoice) {
    test::ScratchFolder dir;
    GtkWidget* main = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(main);
    GtkSaveDialog dialog;
    dialog.set_parent([main] { return GTK_WINDOW(main); });
    const SaveDialogRequest request{"PDF-Protokoll speichern", "MerkaloBilder.pdf", "PDF-Protokoll", "pdf", ""};

    for (bool accept : {true, false}) {
        auto answer = std::async(std::launch::async, [&] { return dialog.ask(request); });
        GtkFileChooserDialog* shown = test::wait_for_shown_chooser(10);
        ASSERT_NE(shown, nullptr);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(shown);
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(shown)), "PDF-Protokoll speichern");
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(shown)), GTK_WINDOW(main));
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(shown)));
        EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
        char* name = gtk_file_chooser_get_current_name(chooser);
        EXPECT_STREQ(name, "MerkaloBilder.pdf");
        g_free(name);
        GSList* filters = gtk_file_chooser_list_filters(chooser);
        ASSERT_EQ(g_slist_length(filters), 1u);
        EXPECT_STREQ(gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)), "PDF-Protokoll");
        // The list shows the kind's files whatever the case of their extension, and only those.
        for (auto [file, listed] : {std::pair{"Bericht.pdf", true}, {"Bericht.PDF", true}, {"Alt.Pdf", true},
                                    {"Bericht.pdf.txt", false}, {"Bild.jpg", false}}) {
            GtkFileFilterInfo info{};
            info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
            info.display_name = file;
            EXPECT_EQ(bool(gtk_file_filter_filter(GTK_FILE_FILTER(filters->data), &info)), listed) << file;
        }
        g_slist_free(filters);

        if (accept) {
            gtk_file_chooser_set_current_folder(chooser, dir.path().c_str());
            gtk_file_chooser_set_current_name(chooser, "Bericht.pdf");
            gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_ACCEPT);
        } else {
            gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_CANCEL);
        }
        SaveDialogAnswer got = test::pump_until_ready(answer);
        if (accept) {
            EXPECT_EQ(got.kind, SaveDialogAnswer::Kind::Path);
            EXPECT_EQ(got.path, dir / "Bericht.pdf");
        } else {
            EXPECT_EQ(got.kind, SaveDialogAnswer::Kind::Cancelled);
        }
    }
    gtk_widget_destroy(main);
}

// The page's "Speichern unter …" through the shell's save dialog: the saved project is readable by whom
// any new file of the user is (the mask), and saved again over a file it keeps that file's mode.
TEST(SaveDialogGtk, SavedFileHasTheMaskOrTheReplacedFilesMode) {
    test::ScratchFolder dir;
    test::Harness h;
    GtkSaveDialog real;
    real.set_parent([&h] { return h.main_window(); });
    h.dialog().answer_with([&real](const SaveDialogRequest& request) { return real.ask(request); });
    const std::string target = dir / "Befund.merkalobilder";
    auto inode = [&] {
        struct stat st {};
        return ::stat(target.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    struct Step {
        mode_t mask;
        mode_t before;  // 0: no file yet
        mode_t after;
    } steps[] = {{002, 0, 0664}, {077, 0640, 0640}, {077, 0664, 0664}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.before);
        const mode_t old_mask = ::umask(step.mask);
        if (step.before) ::chmod(target.c_str(), step.before);
        const ino_t was = inode();
        test::SaveChooser chooser(target);
        // "Speichern unter …": the dialog each time, also over the file saved before.
        h.eval("document.getElementById('save-as').click();");
        ASSERT_TRUE(h.wait_until([&] { return chooser.done(); }, 30000)) << "no save dialog answered";
        // A new file under the name once the save is complete.
        ASSERT_TRUE(h.wait_until([&] { return inode() != was && test::temp_files(dir.path()).empty(); }, 60000));
        ASSERT_EQ(test::wait_in_page(h, "document.getElementById('notification-text').textContent"), "Datei gespeichert.");
        ::umask(old_mask);
        EXPECT_EQ(test::mode_of(target), step.after);
        EXPECT_EQ(test::read_file(target).substr(0, 16), "MerkaloBilder/2\n");
    }
}

TEST(SaveDialogGtk, AskingOnTheMainThreadIsAFaultNotAHang) {
    GtkSaveDialog dialog;
    EXPECT_THROW(dialog.ask({"t", "n", "f", "pdf", ""}), std::logic_error);
}

}  // namespace
}  // namespace merkalo
