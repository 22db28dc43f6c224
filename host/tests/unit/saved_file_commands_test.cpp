// Opening the saved file and showing it in its folder: the program's commands act on the file the
// last save put in place and on no other, and ask the desktop only for that file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.h"
#include "headless_shell.h"
#include "save_test_fakes.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

using test::describe;
using test::HeadlessShell;
using test::json_call;
using test::raw_call;
using Request = test::RecordedDesktopLauncher::Request;

// Both texts pass the checks of a save: save() asserts that save_finish answers null for them. The
// truncated PDF sent later in this file lacks the %%EOF line that kPdf ends with.
constexpr const char* kPdf = "%PDF-1.6\n%%EOF\n";
constexpr const char* kProject = "MerkaloBilder/2\n{}\nMerkaloBilder.\n";

// Returns once the page handler has called quit(), so what the handler collected can be compared
// after it. The name sits in a local array because argv needs writable characters, which a string
// literal does not offer.
int run(Program& program) {
    char name[] = "merkalobilder";
    char* argv[] = {name};
    return program.run(1, argv);
}

// A whole save through the commands, the dialog choosing `path`.
void save(HeadlessShell& s, const std::string& kind, const std::string& path, const std::string& bytes) {
    // The answer has to be in place before save_begin, the call that asks the dialog. Its reply is
    // "true" when a path was chosen and "false" when the dialog was cancelled. A failed ASSERT
    // here leaves this helper only, and the calling test goes on.
    s.dialog.answer_path(path);
    ASSERT_EQ(describe(s.call(json_call("save_begin", R"({"kind":")" + kind + R"("})"))), "true");
    ASSERT_EQ(describe(s.call(raw_call("save_chunk", bytes))), "null");
    ASSERT_EQ(describe(s.call(json_call("save_finish", "{}"))), "null");
}

// With main set to false the call comes from a window other than the main one, which is refused
// even when a saved file exists.
std::string open_saved(HeadlessShell& s, bool main = true) {
    return describe(s.call(json_call("saved_open", "{}", main)));
}
std::string show_saved(HeadlessShell& s, bool main = true) {
    return describe(s.call(json_call("saved_show", "{}", main)));
}

// The handler only collects: replies holds the answers in call order, asked one group of desktop
// requests per step. Both are compared after the program has ended, so a mismatch cannot keep the
// handler from reaching quit().
TEST(SavedFileCommands, ActOnTheFileSavedLastAndRefuseWhatIsNoSavedPdf) {
    test::ScratchFolder dir;
    HeadlessShell shell;
    std::vector<std::string> replies;
    std::vector<std::vector<Request>> asked;
    shell.on_page([&](HeadlessShell& s) {
        // Nothing saved yet: the desktop is not asked.
        replies.push_back(open_saved(s));
        replies.push_back(show_saved(s));
        // taken() hands over the requests made since it was last called, so each group belongs to
        // its own step. Here it must be empty, because both commands were refused.
        asked.push_back(s.desktop.taken());

        save(s, "pdf", dir / "Bericht.pdf", kPdf);
        replies.push_back(open_saved(s, false));
        replies.push_back(show_saved(s, false));
        // The page cannot name a file itself: a path argument is refused as unknown, even from the
        // main window and with a PDF already saved. The group taken next is therefore empty as
        // well.
        replies.push_back(describe(s.call(json_call("saved_open", R"({"path":"/etc/passwd"})"))));
        asked.push_back(s.desktop.taken());
        replies.push_back(open_saved(s));
        replies.push_back(show_saved(s));
        asked.push_back(s.desktop.taken());

        // A project saved after it: the PDF is no longer the file saved last.
        save(s, "merkalobilder", dir / "Bergstraße.merkalobilder", kProject);
        // Opening is for PDFs alone, so this is refused before the desktop hears of it, while
        // showing works for a project too. The group holds one request, show with the project's
        // path.
        replies.push_back(open_saved(s));
        replies.push_back(show_saved(s));
        asked.push_back(s.desktop.taken());

        // A save that was cancelled or failed leaves the file saved last as it was.
        s.dialog.answer = {SaveDialogAnswer::Kind::Cancelled, {}};
        replies.push_back(describe(s.call(json_call("save_begin", R"({"kind":"pdf"})"))));
        // None of the three replies below is checked. What counts is that show_saved still leads
        // to the project afterwards and not to Kaputt.pdf.
        s.dialog.answer_path(dir / "Kaputt.pdf");
        s.call(json_call("save_begin", R"({"kind":"pdf"})"));
        s.call(raw_call("save_chunk", "%PDF-1.6\n"));
        s.call(json_call("save_finish", "{}"));
        replies.push_back(show_saved(s));
        asked.push_back(s.desktop.taken());
        s.quit();
    });
    Program program(shell);
    ASSERT_EQ(run(program), 0);

    // Eleven replies in call order: two before a save, three refused after it, two for the PDF,
    // two for the project, then "false" from the cancelled dialog and the last show.
    EXPECT_EQ(replies, (std::vector<std::string>{
                           "error: Es wurde noch keine Datei gespeichert.",
                           "error: Es wurde noch keine Datei gespeichert.",
                           "error: Gespeicherte Dateien lassen sich nur im Hauptfenster öffnen.",
                           "error: Gespeicherte Dateien lassen sich nur im Hauptfenster öffnen.",
                           "error: Ungültige Angaben für „saved_open“: Die Angabe „path“ ist unbekannt.",
                           "null",
                           "null",
                           "error: Öffnen ist nur für ein gespeichertes PDF möglich.",
                           "null",
                           "false",
                           "null",
                       }));
    const std::string pdf = dir / "Bericht.pdf";
    const std::string project = dir / "Bergstraße.merkalobilder";
    EXPECT_EQ(asked, (std::vector<std::vector<Request>>{
                         {},
                         {},
                         {{"open", pdf}, {"show", pdf}},
                         {{"show", project}},
                         {{"show", project}},
                     }));
}

// The save itself works here; only launching fails. Each command then has its own error text, and
// the one for opening tells the user what to do instead.
TEST(SavedFileCommands, ADesktopThatCannotLaunchIsSaidSo) {
    test::ScratchFolder dir;
    HeadlessShell shell;
    shell.desktop.launches = false;
    std::vector<std::string> replies;
    shell.on_page([&](HeadlessShell& s) {
        save(s, "pdf", dir / "Bericht.pdf", kPdf);
        replies.push_back(open_saved(s));
        replies.push_back(show_saved(s));
        s.quit();
    });
    Program program(shell);
    ASSERT_EQ(run(program), 0);
    EXPECT_EQ(replies, (std::vector<std::string>{
                           "error: Das PDF ließ sich nicht öffnen. Bitte öffnen Sie es im Dateimanager.",
                           "error: Der Ordner ließ sich nicht anzeigen.",
                       }));
    // Two requests prove that the desktop was asked both times, so the errors come from its
    // failure and not from an earlier refusal.
    EXPECT_EQ(shell.desktop.taken().size(), 2u);
}

}  // namespace
}  // namespace merkalo
