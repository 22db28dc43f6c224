// The program as main runs it, on the headless shell: the seam to the platform carries the
// start, the window, the handed files, the commands and the exit clean-up.
#include "core/program.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "headless_shell.h"
#include "save_test_fakes.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

using test::describe;
using test::HeadlessShell;
using test::json_call;
using test::raw_call;
using test::read_file;
using test::temp_files;
using test::write_file;

// argv as the desktop gives it: the program's name, then the files.
int run_with(Program& program, std::vector<std::string> files) {
    // `argv` points into the buffers of these strings, so the list must be complete before the
    // pointers are taken and must outlive `run`. Adding a word later could move them.
    std::vector<std::string> words{"merkalobilder"};
    words.insert(words.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    return program.run(static_cast<int>(argv.size()), argv.data());
}

class ProgramTest : public ::testing::Test {
protected:
    // Fixes the mask so that the modes of created files do not depend on the environment the tests
    // are started from.
    void SetUp() override { ::umask(022); }
    test::ScratchFolder dir;
};

TEST_F(ProgramTest, OneWindowIsShownAndRaisedAndTheSaveCommandsWriteThroughIt) {
    write_file(dir / "out.pdf", "old");
    HeadlessShell shell(dir / "data");
    // The page script runs inside `program.run`, so the dialog's answer has to be in place before
    // that.
    shell.dialog.answer_path(dir / "out.pdf");
    std::vector<std::string> replies;
    shell.on_page([&](HeadlessShell& s) {
        replies.push_back(describe(s.call(json_call("save_begin", R"({"kind":"pdf"})"))));
        replies.push_back(describe(s.call(raw_call("save_chunk", "%PDF-1.6\n%%EOF\n"))));
        // The false marks a call that does not come from the main window. It is refused without
        // ending the save, so the same command from the main window succeeds on the next line.
        replies.push_back(describe(s.call(json_call("save_finish", "{}", false))));
        replies.push_back(describe(s.call(json_call("save_finish", "{}"))));
        // A further start without files announces nothing new but brings the existing window
        // forward, hence one window created and one raised below.
        s.start_again({});
        s.quit();
    });
    Program program(shell);
    EXPECT_EQ(run_with(program, {}), 0);

    EXPECT_EQ(replies, (std::vector<std::string>{"true", "null", "error: Speichern ist nur im Hauptfenster möglich.",
                                                 "null"}));
    EXPECT_EQ(read_file(dir / "out.pdf"), "%PDF-1.6\n%%EOF\n");
    // The saved file went to the platform's recent files.
    EXPECT_EQ(shell.recent.taken(), (std::vector<test::RecordedRecentFiles::Note>{{dir / "out.pdf", "application/pdf"}}));
    EXPECT_EQ(shell.dialog.requests.size(), 1u);
    EXPECT_EQ(shell.windows_created, 1);
    EXPECT_EQ(shell.windows_raised, 1);
    // The recovery copy lives below the platform's data folder.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data/recovery"));
}

TEST_F(ProgramTest, FilesOfEachStartAreAnnouncedAndReadByBatchAndPosition) {
    write_file(dir / "eins.png", "PNG-Bytes");
    write_file(dir / "zwei.jpg", "JPEG");
    HeadlessShell shell;
    std::vector<std::string> replies;
    shell.on_page([&](HeadlessShell& s) {
        // The first start's file comes through `argv`, this one through the running instance. Each
        // start gets a batch of its own, so both files have index 0.
        s.start_again({dir / "zwei.jpg"});
        for (const auto& payload : s.announced) {
            // A payload is an array of the batch number and the file names without their folders.
            std::string batch = payload[0].dump();
            replies.push_back(
                describe(s.call(json_call("drop_read", R"({"batch":)" + batch + R"(,"index":0,"what":"size"})"))));
        }
        const std::string first = s.announced[0][0].dump();
        // Without "what" the command answers with the file's whole content as raw bytes, so the
        // reply is compared byte for byte and not through `describe`.
        CommandReply bytes = s.call(json_call("drop_read", R"({"batch":)" + first + R"(,"index":0})"));
        replies.push_back(std::string(bytes.bytes.begin(), bytes.bytes.end()));
        // No start was given batch 99, so this must be an error and not some other file.
        replies.push_back(describe(s.call(json_call("drop_read", R"({"batch":99,"index":0,"what":"size"})"))));
        // An announced file the page opened goes to the platform's recent files.
        replies.push_back(describe(
            s.call(json_call("project_opened", R"({"from":"announced","batch":)" + first + R"(,"index":0})"))));
        s.quit();
    });
    Program program(shell);
    EXPECT_EQ(run_with(program, {dir / "eins.png"}), 0);

    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(shell.announced.size(), 2u);
    EXPECT_EQ(shell.announced[0][1], nlohmann::json::array({"eins.png"}));
    EXPECT_EQ(shell.announced[1][1], nlohmann::json::array({"zwei.jpg"}));
    EXPECT_EQ(replies, (std::vector<std::string>{"9", "4", "PNG-Bytes", "error: Datei nicht verfügbar.", "null"}));
    // Reading a file does not make it a recent one: zwei.jpg was announced and its size asked, but
    // `project_opened` named eins.png alone. The type noted is the project's, whatever the
    // extension.
    EXPECT_EQ(shell.recent.taken(),
              (std::vector<test::RecordedRecentFiles::Note>{{dir / "eins.png", "application/x-merkalobilder"}}));
    EXPECT_EQ(shell.windows_created, 1);
    EXPECT_EQ(shell.windows_raised, 1);
}

TEST_F(ProgramTest, ASaveStillOpenAtTheEndLeavesTheTargetAndNoTemporaryFile) {
    write_file(dir / "out.merkalobilder", "old");
    HeadlessShell shell;
    shell.dialog.answer_path(dir / "out.merkalobilder");
    shell.on_page([&](HeadlessShell& s) {
        ASSERT_EQ(describe(s.call(json_call("save_begin", R"({"kind":"merkalobilder"})"))), "true");
        // While the save is open its bytes go to one temporary file in the target's folder, which
        // is what the end of the run has to clear away.
        ASSERT_EQ(temp_files(dir.path()).size(), 1u);
        s.quit();
    });
    Program program(shell);
    EXPECT_EQ(run_with(program, {}), 0);
    // `program` is still alive here, so the clean-up must have happened before `run` returned and
    // not in a destructor.
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_EQ(read_file(dir / "out.merkalobilder"), "old");
}

TEST_F(ProgramTest, AFailedStartSaysWhyOnOneLineAndRunsNothing) {
    HeadlessShell shell;
    shell.start_failure = "Die Anzeige ist nicht verfügbar.";
    bool page_ran = false;
    shell.on_page([&](HeadlessShell&) { page_ran = true; });
    Program program(shell);
    // Capturing has to begin before the run, as the message is written during it.
    testing::internal::CaptureStderr();
    // eins.png is never created in this test; the start fails before any file matters.
    int status = run_with(program, {dir / "eins.png"});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 101);
    // Compared whole, so a second line or any other output on stderr would fail the test as well.
    EXPECT_EQ(err, "MerkaloBilder konnte nicht gestartet werden: Die Anzeige ist nicht verfügbar.\n");
    EXPECT_FALSE(page_ran);
    EXPECT_EQ(shell.windows_created, 0);
}

}  // namespace
}  // namespace merkalo
