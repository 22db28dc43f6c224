// The window's current file: set by a saved project, written in place without a dialog while its
// target checks pass, the dialog otherwise; the dialog's proposed name and starting folder.
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/current_file_commands.h"
#include "core/save_commands.h"
#include "save_test_fakes.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

using test::describe;
using test::json_call;
using test::raw_call;
using test::read_file;
using test::start;
using test::temp_files;
using test::write_file;

const std::string kNoCurrentFile = "error: Das Projekt hat noch keine Datei. Bitte wählen Sie „Speichern unter …“.";
const std::string kBadRequest = "error: Ungültige Dateianfrage.";
const std::string kInPlace = R"({"kind":"merkalobilder","place":"current"})";

std::string project(const std::string& caption) { return "MerkaloBilder/2\n{\"caption\":\"" + caption + "\"}\nMerkaloBilder.\n"; }

ino_t inode_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class SaveInPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::umask(022);
        std::filesystem::create_directory(dir / "data");
        sessions.keep_current_in(current);
        sessions.remember_folders_in(folders);
        register_save_commands(table, sessions, dialog, pool);
        register_current_file_commands(table, current);
    }
    std::string call(CommandCall c) { return describe(start(table, std::move(c)).get()); }
    // A whole save begun with `begin`; the reply of the first step that is not as expected.
    std::string save(const std::string& begin, const std::string& bytes) {
        if (auto r = call(json_call("save_begin", begin)); r != "true") return "begin: " + r;
        if (auto r = call(raw_call("save_chunk", bytes)); r != "null") return "chunk: " + r;
        return call(json_call("save_finish", "{}"));
    }
    // Saves a project through the dialog into `path`, which becomes the current file.
    void save_as(const std::string& path, const std::string& caption = "alt") {
        dialog.answer_path(path);
        ASSERT_EQ(save(R"({"kind":"merkalobilder"})", project(caption)), "null");
        ASSERT_EQ(call(json_call("current_file_name", "{}")), '"' + std::filesystem::path(path).filename().string() + '"');
    }

    test::ScratchFolder dir;
    test::ScriptedDialog dialog;
    CurrentFile current;
    SaveFolders folders{dir / "data"};
    SaveSessions sessions;
    CommandTable table;
    test::ThreadPool pool;  // last: joins its threads before the rest goes
};

TEST_F(SaveInPlaceTest, InPlaceIsRefusedWithoutACurrentFileAndNeverAsks) {
    EXPECT_EQ(call(json_call("current_file_name", "{}")), "null");
    EXPECT_EQ(call(json_call("save_begin", kInPlace)), kNoCurrentFile);
    for (const char* body : {R"({"kind":"pdf","place":"current"})", R"({"kind":"merkalobilder","place":"there"})",
                             R"({"kind":"merkalobilder","place":true})", R"({"kind":"pdf","name":3})",
                             R"({"kind":"pdf","name":"a","x":1})"})
        EXPECT_EQ(call(json_call("save_begin", body)), kBadRequest) << body;
    EXPECT_TRUE(dialog.requests.empty());

    // Forgotten: after "Neu", the example or a restored copy the project has no file again.
    save_as(dir / "Bergstraße.merkalobilder");
    EXPECT_EQ(call(json_call("current_file_forget", "{}")), "null");
    EXPECT_EQ(call(json_call("current_file_name", "{}")), "null");
    const std::size_t asked = dialog.requests.size();
    EXPECT_EQ(call(json_call("save_begin", kInPlace)), kNoCurrentFile);
    EXPECT_EQ(dialog.requests.size(), asked);

    // Only the main window, and nothing beside an empty object.
    EXPECT_EQ(call(json_call("current_file_forget", "{}", false)), "error: Speichern ist nur im Hauptfenster möglich.");
    EXPECT_EQ(call(json_call("current_file_name", "{}", false)), "error: Speichern ist nur im Hauptfenster möglich.");
    EXPECT_NE(call(json_call("current_file_forget", R"({"path":"/tmp"})")), "null");
}

TEST_F(SaveInPlaceTest, TheSavedProjectIsReplacedInPlaceWithoutADialog) {
    const std::string file = dir / "Bergstraße.merkalobilder";
    save_as(file);
    const ino_t before = inode_of(file);
    const std::size_t asked = dialog.requests.size();
    dialog.answer_path(dir / "woanders.merkalobilder");  // would show if the dialog were asked

    ASSERT_EQ(save(kInPlace, project("neu")), "null");
    EXPECT_EQ(dialog.requests.size(), asked);
    EXPECT_EQ(read_file(file), project("neu"));
    EXPECT_NE(inode_of(file), before);
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "woanders.merkalobilder"));

    // A PDF is no project file: the current file stays.
    dialog.answer_path(dir / "Bericht.pdf");
    ASSERT_EQ(save(R"({"kind":"pdf"})", "%PDF-1.7\n%%EOF\n"), "null");
    EXPECT_EQ(call(json_call("current_file_name", "{}")), "\"Bergstraße.merkalobilder\"");
}

TEST_F(SaveInPlaceTest, AFileThatIsNoLongerWritableInPlaceOrOfVersion1BringsTheDialog) {
    const std::string file = dir / "Bergstraße.merkalobilder";
    const std::string other = dir / "anderes";
    struct Case {
        const char* what;
        void (*change)(const std::string& file, const std::string& other);
    } cases[] = {
        {"link", [](const std::string& f, const std::string& o) {
             write_file(o, "fremd");
             std::filesystem::remove(f);
             std::filesystem::create_symlink(o, f);
         }},
        {"folder", [](const std::string& f, const std::string&) {
             std::filesystem::remove(f);
             std::filesystem::create_directory(f);
         }},
        {"read-only", [](const std::string& f, const std::string&) { ::chmod(f.c_str(), 0444); }},
    };
    // A version 1 project is never overwritten by the container under its ".json" name.
    const std::string old = dir / "Bergstraße.json";
    write_file(old, "{\"version\":1}");
    current.set(old);
    dialog.answer = {SaveDialogAnswer::Kind::Cancelled, {}};
    EXPECT_EQ(call(json_call("save_begin", kInPlace)), "false");
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(dialog.requests[0].proposed_name, "Bergstraße.merkalobilder");
    EXPECT_EQ(read_file(old), "{\"version\":1}");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(file);
        std::filesystem::remove_all(other);
        save_as(file);
        c.change(file, other);
        dialog.requests.clear();
        dialog.answer = {SaveDialogAnswer::Kind::Cancelled, {}};
        EXPECT_EQ(call(json_call("save_begin", kInPlace)), "false");
        ASSERT_EQ(dialog.requests.size(), 1u);
        EXPECT_EQ(dialog.requests[0].title, "MerkaloBilder-Projekt speichern");
        EXPECT_EQ(dialog.requests[0].proposed_name, "Bergstraße.merkalobilder");
        EXPECT_EQ(dialog.requests[0].folder, dir.path());
        EXPECT_TRUE(temp_files(dir.path()).empty());
        if (std::string(c.what) == "link") {
            EXPECT_EQ(read_file(other), "fremd");
        }
    }
}

TEST_F(SaveInPlaceTest, TheDialogProposesTheFilesNameOrThePagesCleanedAndStartsInTheLastFolder) {
    std::filesystem::create_directory(dir / "Berichte");
    std::filesystem::create_directory(dir / "Projekte");
    auto ask = [&](const std::string& begin) {
        dialog.requests.clear();
        dialog.answer = {SaveDialogAnswer::Kind::Cancelled, {}};
        EXPECT_EQ(call(json_call("save_begin", begin)), "false");
        return dialog.requests.at(0);
    };
    // Nothing known: the page's name, cleaned; no folder.
    auto first = ask(R"({"kind":"pdf","name":"MerkaloBilder-Haus a/b\u0007.pdf"})");
    EXPECT_EQ(first.proposed_name, "MerkaloBilder-Haus a_b_.pdf");
    EXPECT_EQ(first.folder, "");
    EXPECT_EQ(ask(R"({"kind":"merkalobilder"})").proposed_name, "MerkaloBilder.merkalobilder");

    // A PDF saved: its folder is where the next PDF starts, not the next project.
    dialog.answer_path(dir / "Berichte/eins.pdf");
    ASSERT_EQ(save(R"({"kind":"pdf","name":"x.pdf"})", "%PDF-1.7\n%%EOF\n"), "null");
    EXPECT_EQ(ask(R"({"kind":"pdf","name":"zwei.pdf"})").folder, dir / "Berichte");
    EXPECT_EQ(ask(R"({"kind":"merkalobilder"})").folder, "");

    // A project saved: its name for both kinds, whatever the page proposes; the project's folder
    // for the kind without a folder of its own.
    save_as(dir / "Projekte/Bergstraße 12.merkalobilder");
    auto pdf = ask(R"({"kind":"pdf","name":"MerkaloBilder-Anderes.pdf"})");
    EXPECT_EQ(pdf.proposed_name, "Bergstraße 12.pdf");
    EXPECT_EQ(pdf.folder, dir / "Berichte");
    auto again = ask(R"({"kind":"merkalobilder","name":"MerkaloBilder-Anderes.merkalobilder"})");
    EXPECT_EQ(again.proposed_name, "Bergstraße 12.merkalobilder");
    EXPECT_EQ(again.folder, dir / "Projekte");

    // After a restart the folders are still known; a folder that has gone is none.
    CurrentFile none;
    SaveFolders restarted{dir / "data"};
    EXPECT_EQ(restarted.last(SaveKind::Pdf), dir / "Berichte");
    EXPECT_EQ(restarted.last(SaveKind::Merkalobilder), dir / "Projekte");
    std::filesystem::remove_all(dir / "Berichte");
    EXPECT_EQ(restarted.last(SaveKind::Pdf), std::nullopt);
}

TEST(SaveFolders, ABrokenRecordIsNoFolder) {
    test::ScratchFolder dir;
    const std::string record = dir / "save-folder-pdf";
    struct Case {
        const char* what;
        void (*make)(const std::string& record, const std::string& root);
    } cases[] = {
        {"missing", [](const std::string&, const std::string&) {}},
        {"empty", [](const std::string& r, const std::string&) { write_file(r, ""); }},
        {"relative", [](const std::string& r, const std::string&) { write_file(r, "tmp"); }},
        {"a file, not a folder", [](const std::string& r, const std::string& root) { write_file(r, r); (void)root; }},
        {"with a zero byte", [](const std::string& r, const std::string& root) { write_file(r, root + std::string("\0x", 2)); }},
        {"too long", [](const std::string& r, const std::string& root) { write_file(r, root + std::string(5000, '/')); }},
        {"a link", [](const std::string& r, const std::string& root) {
             write_file(root + "/echt", root);
             std::filesystem::create_symlink(root + "/echt", r);
         }},
        {"a folder", [](const std::string& r, const std::string&) { std::filesystem::create_directory(r); }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(record);
        std::filesystem::remove_all(dir / "echt");
        c.make(record, dir.path());
        EXPECT_EQ(SaveFolders(dir.path()).last(SaveKind::Pdf), std::nullopt) << c.what;
    }
    // Written over whatever was there, atomically: a record that can be read again.
    std::filesystem::remove_all(record);
    write_file(record, "kaputt");
    SaveFolders(dir.path()).remember(SaveKind::Pdf, dir.path());
    EXPECT_EQ(SaveFolders(dir.path()).last(SaveKind::Pdf), dir.path());
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_EQ(SaveFolders("").last(SaveKind::Pdf), std::nullopt);
}

}  // namespace
}  // namespace merkalo
