#pragma once
// The shell's own save dialog (GtkSaveDialog, GtkFileChooserNative's dialog under Xvfb) answered as
// a user would: once it shows, the folder and the name are put in and it is accepted; asked
// whether to replace the file, "Ersetzen". Works while the test pumps the main loop.
//
//   GtkSaveDialog real;
//   h.dialog().answer_with([&](const SaveDialogRequest& r) { return real.ask(r); });
//   test::SaveChooser chooser(dir / "Bericht.pdf");
//   h.eval("document.getElementById('pdf').click();");
//   ASSERT_TRUE(h.wait_until([&] { return chooser.done(); }));
#include <gtk/gtk.h>

#include <string>

namespace merkalo::test {

class SaveChooser {
public:
    explicit SaveChooser(std::string path);
    ~SaveChooser();
    SaveChooser(const SaveChooser&) = delete;
    SaveChooser& operator=(const SaveChooser&) = delete;

    // The dialog was accepted and has gone.
    bool done() const { return done_; }

private:
    static gboolean tick(gpointer self);
    void step();
    void put_in_path();

    std::string path_;
    guint source_ = 0;
    GtkWidget* dialog_ = nullptr;  // held reference once shown
    unsigned turns_ = 0;  // since it showed
    bool done_ = false;
};

}  // namespace merkalo::test
