// The recent files get what the program saved or opened, and only regular files: a folder, a FIFO
// or a device announced as a file is nothing the desktop could open again.
#include "core/recent_files.h"
#include "core/project_opened.h"
#include "core/save_session.h"

#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "recorded_recent_files.h"
#include "save_test_fakes.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

using test::describe;
using test::json_call;
using Notes = std::vector<test::RecordedRecentFiles::Note>;

// `post` runs the work before it returns, on the calling thread, so whatever a command notes is
// recorded by the time its reply is read, and the tests need no waiting.
class InlinePool : public WorkerPool {
public:
    void post(std::function<void()> work) override { work(); }
};

// gtest builds this fixture anew for each test, so batches, the chosen project and the notes do
// not carry over. `SetUp` registers `project_opened` over the members below; the tests steer it
// through `batches` and `chosen` and read its effect from `recent`.
class RecentFilesTest : public ::testing::Test {
protected:
    void SetUp() override { register_project_opened(table, pool, batches, chosen, recent, current); }
    // Waits for the reply and gives it as text: "null" when the command was accepted, "error: …"
    // when it was refused. With `main` false the call comes from a window that is not the main
    // one.
    std::string opened(const std::string& args, bool main = true) {
        return describe(test::start(table, json_call("project_opened", args, main)).get());
    }
    // The index is fixed at 0, so the file a test means has to be the first of its batch.
    static std::string announced(std::uint32_t batch) {
        return R"({"from":"announced","batch":)" + std::to_string(batch) + R"(,"index":0})";
    }

    test::ScratchFolder dir;
    InlinePool pool;
    DropBatches batches;
    ChosenFiles chosen;
    CurrentFile current;
    // `taken()` empties the record, so each check sees just the notes made since the check before.
    test::RecordedRecentFiles recent;
    CommandTable table;
};

TEST_F(RecentFilesTest, AnOpenedAnnouncedFileIsNotedOnlyWhenItIsARegularFile) {
    // This one file serves two cases, directly and through the link. "weg.merkalobilder" is made
    // nowhere and stands for a file gone since it was announced.
    test::write_file(dir / "Befund.merkalobilder", "MerkaloBilder/2\n");
    ::symlink((dir / "Befund.merkalobilder").c_str(), (dir / "link.merkalobilder").c_str());
    ::mkdir((dir / "ordner.merkalobilder").c_str(), 0755);
    ::mkfifo((dir / "pipe.merkalobilder").c_str(), 0644);
    struct Case {
        std::string path;
        bool noted;
    } cases[] = {
        {dir / "Befund.merkalobilder", true},
        {dir / "link.merkalobilder", true},  // a link to a project opens that project
        {dir / "ordner.merkalobilder", false},
        {dir / "pipe.merkalobilder", false},
        {"/dev/null", false},
        {dir / "weg.merkalobilder", false},
    };
    // The reply is "null" in all six cases, so a path that is not noted is no error to the page;
    // the difference shows in the notes alone.
    for (const auto& c : cases) {
        std::uint32_t batch = batches.add({c.path});
        EXPECT_EQ(opened(announced(batch)), "null") << c.path;
        // The link is expected under its own path, not under that of the file it leads to.
        const Notes expected = c.noted ? Notes{{c.path, std::string(project_mime_type)}} : Notes{};
        EXPECT_EQ(recent.taken(), expected) << c.path;
    }
}

TEST_F(RecentFilesTest, ChosenProjectIsNotedOnceAndOnlyWhenItIsAFile) {
    test::write_file(dir / "Befund.merkalobilder", "MerkaloBilder/2\n");
    ::mkdir((dir / "ordner").c_str(), 0755);
    // A folder as the choice: the command still answers "null" but notes nothing, and the choice
    // is used up.
    chosen.choose_project(dir / "ordner");
    EXPECT_EQ(opened(R"({"from":"chooser"})"), "null");
    EXPECT_TRUE(recent.taken().empty());
    EXPECT_EQ(chosen.take_project(), std::nullopt);  // taken by the note, file or not
    // One choice and two calls give one note: the first call takes the choice, the second finds
    // none and still answers "null".
    chosen.choose_project(dir / "Befund.merkalobilder");
    EXPECT_EQ(opened(R"({"from":"chooser"})"), "null");
    EXPECT_EQ(opened(R"({"from":"chooser"})"), "null");
    EXPECT_EQ(recent.taken(), (Notes{{dir / "Befund.merkalobilder", std::string(project_mime_type)}}));
    // A later answer of the chooser without one project forgets the one before.
    chosen.choose_project(dir / "Befund.merkalobilder");
    // The file exists and could be noted, so the empty record below comes from the forgetting
    // alone.
    chosen.forget_project();
    EXPECT_EQ(opened(R"({"from":"chooser"})"), "null");
    EXPECT_TRUE(recent.taken().empty());
}

// Only the main window, only announced files, and only the members the command knows.
TEST_F(RecentFilesTest, RefusesWhatThePageMayNotAskAndNotesNothingThen) {
    test::write_file(dir / "Befund.merkalobilder", "MerkaloBilder/2\n");
    // Chosen before the refused calls, so that a refusal that used up the choice would show at the
    // end of the test.
    chosen.choose_project(dir / "Befund.merkalobilder");
    const std::uint32_t batch = batches.add({dir / "Befund.merkalobilder"});
    const std::string b = std::to_string(batch);
    struct Case {
        std::string args;
        bool main;
        std::string reply;
    } cases[] = {
        {announced(batch), false, "error: Speichern ist nur im Hauptfenster möglich."},
        {R"({"from":"chooser"})", false, "error: Speichern ist nur im Hauptfenster möglich."},
        {announced(batch + 1), true, "error: Datei nicht verfügbar."},
        {R"({"from":"announced","batch":)" + b + "}", true,
         "error: Ungültige Angaben für „project_opened“: Die Angabe „index“ fehlt."},
        {R"({"from":"chooser","path":"/etc/passwd"})", true,
         "error: Ungültige Angaben für „project_opened“: Die Angabe „path“ ist unbekannt."},
        {R"({"from":"announced","batch":)" + b + R"(,"index":0,"path":"/etc/passwd"})", true,
         "error: Ungültige Angaben für „project_opened“: Die Angabe „path“ ist unbekannt."},
        {R"({"from":"desktop"})", true,
         "error: Ungültige Angaben für „project_opened“: „from“ muss „chooser“ oder „announced“ sein."},
        {"{}", true, "error: Ungültige Angaben für „project_opened“: Die Angabe „from“ fehlt."},
    };
    // The batch and the choice are both good; what is wrong lies in the window or the arguments
    // alone, such as `batch + 1`, which was never added.
    for (const auto& c : cases) {
        EXPECT_EQ(opened(c.args, c.main), c.reply) << c.args;
        EXPECT_TRUE(recent.taken().empty()) << c.args;
    }
    // The chosen project waits for a call that may note it.
    EXPECT_EQ(opened(R"({"from":"chooser"})"), "null");
    // One note after eight refusals: none of them took the choice.
    EXPECT_EQ(recent.taken(), (Notes{{dir / "Befund.merkalobilder", std::string(project_mime_type)}}));
}

TEST_F(RecentFilesTest, ASavedFileIsNotedWithItsKindsMediaTypeAndTextBlocksNeverAre) {
    struct Case {
        SaveKind kind;
        std::string name, content;
        // Empty for text blocks: their save succeeds like the others but leaves no note.
        Notes noted;
    } cases[] = {
        {SaveKind::Pdf, "Bericht.pdf", "%PDF-1.7\n%%EOF\n", {{dir / "Bericht.pdf", "application/pdf"}}},
        {SaveKind::Docx, "Bericht.docx", std::string("PK\x03\x04PK\x05\x06", 8) + std::string(18, '\0'),
         {{dir / "Bericht.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"}}},
        {SaveKind::Merkalobilder, "Befund.merkalobilder", "MerkaloBilder/2\n{}\nMerkaloBilder.\n",
         {{dir / "Befund.merkalobilder", "application/x-merkalobilder"}}},
        {SaveKind::Text, "Textbausteine.txt", "Riss\n", {}},
    };
    for (const auto& c : cases) {
        // A new `SaveSessions` per case, told where to note before the save begins, so no case
        // depends on how the one before ended.
        SaveSessions sessions;
        sessions.note_saved_in(recent);
        test::ScriptedDialog dialog;
        dialog.answer_path(dir / c.name);
        ASSERT_EQ(describe(sessions.begin(c.kind, dialog)), "true") << c.name;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.content.data());
        ASSERT_EQ(describe(sessions.chunk({bytes, c.content.size()})), "null") << c.name;
        ASSERT_EQ(describe(sessions.finish()), "null") << c.name;
        // Checked after `finish`, with the path the dialog answered and the media type of the
        // kind.
        EXPECT_EQ(recent.taken(), c.noted) << c.name;
    }
}

}  // namespace
}  // namespace merkalo
