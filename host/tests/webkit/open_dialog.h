#pragma once
// The Open dialog the shell shows for the page's file pickers, answered as a user would: it
// waits for the GTK dialog on the screen (GtkFileChooserNative's own, no portal under Xvfb),
// notes what it offers, selects the given files in it and accepts, or cancels when given none.
// Works while the test pumps the main loop (Harness::eval, Harness::wait_until).
//
//   test::OpenDialog dialog({dir / "Projekt.merkalobilder"});
//   h.eval("document.getElementById('open').click();");
//   ASSERT_TRUE(h.wait_until([&] { return dialog.done(); }));
//   EXPECT_EQ(dialog.filter_names(), (std::vector<std::string>{"MerkaloBilder-Projekt", "Alle Dateien"}));
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace merkalo::test {

class OpenDialog {
public:
    // `choose` empty: cancel. Several files: they are chosen as "select all" in their folder,
    // so they must be exactly the files the dialog lists there.
    explicit OpenDialog(std::vector<std::string> choose);
    ~OpenDialog();
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

    bool done() const { return done_; }  // the first dialog shown was answered

    // What the dialog offered.
    std::string title() const { return title_; }
    bool multiple() const { return multiple_; }
    bool modal() const { return modal_; }
    GtkWindow* parent() const { return parent_; }
    GtkFileChooserAction action() const { return action_; }
    std::vector<std::string> filter_names() const;
    // The name of the filter in effect when shown.
    std::string shown_filter() const;
    // Whether filter `index` lists a file of this name and content type.
    bool lists(size_t index, const std::string& name, const std::string& content_type = "application/octet-stream") const;

    // The chosen files were all selected while the first filter stayed in effect (GTK drops
    // the filter to select a file it hides); false when the files could not be selected.
    bool selected_under_shown_filter() const { return selected_under_shown_filter_; }

private:
    static gboolean tick(gpointer self);
    void step();

    std::vector<std::string> choose_;
    guint source_ = 0;
    GtkFileChooserDialog* dialog_ = nullptr;
    int waited_ticks_ = 0;
    bool done_ = false;
    std::string title_;
    bool multiple_ = false;
    bool modal_ = false;
    GtkWindow* parent_ = nullptr;
    GtkFileChooserAction action_ = GTK_FILE_CHOOSER_ACTION_SAVE;
    std::vector<GtkFileFilter*> filters_;  // held references
    GtkFileFilter* shown_filter_ = nullptr;  // held reference
    bool selected_under_shown_filter_ = false;
};

}  // namespace merkalo::test
