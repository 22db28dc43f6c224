// Files handed to the program by the desktop (command line, "open with", a second start) in the
// real web view: announced by the host, read by the interface in pieces through the host, a
// project file opened as "Öffnen" opens it, images taken in as a drop; a project file dropped
// on the window opens the same way. Files handed over wait behind a dialog, however many, and
// behind the question about a recovery copy at start.
#include <gtest/gtest.h>
#include <glib.h>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "../unit/save_test_support.h"
#include "core/drop_batches.h"
#include "harness.h"
#include "host_child.h"
#include "open_dialog.h"
#include "outside_tools.h"
#include "shell/gtk_file_handover.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;

// The open project in the page, and the task's notification once every task has ended.
const char* state_script = R"JS(
  const app = await import('./app.js');
  await new Promise((r) => setTimeout(r, 100));
  while (app.running || document.getElementById('busy').open) await new Promise((r) => setTimeout(r, 50));
  const bar = document.getElementById('notification');
  return { photos: app.state.photos.map((p) => [p.caption, p.blob.size]), header: app.header(),
           dirty: app.state.dirty, confirm: document.getElementById('confirm').open,
           notice: bar.hidden ? null : document.getElementById('notification-text').textContent };
)JS";

json state(Harness& h) { return h.eval(state_script, nullptr, 120000); }

// The photos' original file names, in the project's order.
json photo_names(Harness& h) {
    return h.eval("return (await import('./app.js')).state.photos.map((p) => p.name);", nullptr, 120000);
}

bool wait_for_confirm(Harness& h) {
    return h.wait_until([&] { return h.eval("return document.getElementById('confirm').open;") == true; }, 20000);
}

class Handover : public ::testing::Test {
protected:
    // Two small photos shared by the tests.
    static void SetUpTestSuite() {
        dir = new test::ScratchFolder;
        for (auto [name, spec] : {std::pair{"eins.png", "xc:#30a050"}, {"zwei.jpg", "gradient:#d04020-#2040d0"}})
            ASSERT_TRUE(test::run_tool({"/usr/bin/convert", "-size", "64x48", spec, *dir / name}).ok());
    }
    static void TearDownTestSuite() { delete dir; }

    void SetUp() override { handover = std::make_unique<FileHandover>(h.shell()); }

    // Hands over `paths`, as a second start or "open with" does.
    void hand(std::vector<std::string> paths) { handover->hand_over(std::move(paths)); }

    // Images handed over become photos; the project then gets captions and data, and is saved.
    std::string make_project(const std::string& name, const std::string& project) {
        hand({*dir / "eins.png", *dir / "zwei.jpg"});
        // The handed files' task may start late on a slow (sanitized) build.
        EXPECT_TRUE(h.wait_until([&] { return state(h)["photos"].size() == 2u; }, 60000));
        h.eval(R"JS(
          const app = await import('./app.js');
          app.state.photos.forEach((p, i) => app.state.setCaption(p, 'Bild ' + (i + 1)));
          const input = document.getElementById('project');
          input.value = )JS" + json(project).dump() + R"JS(;
          input.dispatchEvent(new Event('input', { bubbles: true }));
        )JS");
        std::string target = *dir / name;
        h.dialog().answer_path(target);
        h.eval("document.getElementById('save').click();");
        EXPECT_EQ(state(h)["notice"], "Datei gespeichert.");
        return target;
    }

    static test::ScratchFolder* dir;
    Harness h;
    std::unique_ptr<FileHandover> handover;
};
test::ScratchFolder* Handover::dir = nullptr;

TEST_F(Handover, ImagesBecomePhotosAndAProjectFileOpensAsOeffnen) {
    const std::string file = make_project("Nord.merkalobilder", "Brücke Nord");
    h.eval("document.getElementById('new').click();");
    ASSERT_EQ(state(h)["photos"].size(), 0u);

    hand({file});
    json opened = state(h);
    ASSERT_EQ(opened["photos"].size(), 2u);
    EXPECT_EQ(opened["photos"][0][0], "Bild 1");
    EXPECT_EQ(opened["photos"][1][0], "Bild 2");
    EXPECT_EQ(opened["header"]["project"], "Brücke Nord");
    EXPECT_EQ(opened["dirty"], false);
    EXPECT_TRUE(opened["notice"].is_null()) << opened["notice"];

    // Without the extension the file is still known by its head.
    const std::string bare = *dir / "ohne-endung";
    ASSERT_EQ(std::rename(file.c_str(), bare.c_str()), 0);
    h.eval("document.getElementById('new').click();");
    hand({bare});
    EXPECT_EQ(state(h)["header"]["project"], "Brücke Nord");
    ASSERT_EQ(std::rename(bare.c_str(), file.c_str()), 0);
}

TEST_F(Handover, UnsavedChangesAskFirstAndCancellingKeepsTheProject) {
    const std::string file = make_project("Sued.merkalobilder", "Halle Süd");
    h.eval("document.getElementById('new').click();");
    hand({*dir / "eins.png"});
    ASSERT_EQ(state(h)["dirty"], true);

    hand({file});
    ASSERT_TRUE(wait_for_confirm(h));
    h.eval("document.getElementById('confirm-cancel').click();");
    json kept = state(h);
    EXPECT_EQ(kept["photos"].size(), 1u);
    EXPECT_EQ(kept["header"]["project"], "");

    hand({file});
    ASSERT_TRUE(wait_for_confirm(h));
    h.eval("document.getElementById('confirm-ok').click();");
    json replaced = state(h);
    EXPECT_EQ(replaced["photos"].size(), 2u);
    EXPECT_EQ(replaced["header"]["project"], "Halle Süd");
}

TEST_F(Handover, AFileGoneBeforeItIsReadIsNamedAndTheProjectStays) {
    hand({*dir / "eins.png"});
    // The page listens only after its first frame, which comes late on a sanitized build.
    ASSERT_TRUE(h.wait_until([&] { return state(h)["photos"].size() == 1u; }, 60000));
    h.eval("(await import('./app.js')).state.markSaved();");
    hand({*dir / "weg.merkalobilder"});
    json after = state(h);
    EXPECT_EQ(after["photos"].size(), 1u);
    ASSERT_TRUE(after["notice"].is_string());
    EXPECT_EQ(after["notice"].get<std::string>().rfind("Datei nicht lesbar: ", 0), 0u) << after["notice"];
}

TEST_F(Handover, FilesHandedOverBeforeThePageListensAreDeliveredOnceItDoes) {
    Harness late({.data_directory = "", .open_main_window = false});
    FileHandover early(late.shell());
    early.hand_over({*dir / "eins.png", *dir / "zwei.jpg"});
    late.open_main_window();
    // The page listens only after its first drawn frame, which comes late on a sanitized build.
    EXPECT_TRUE(late.wait_until([&] { return state(late)["photos"].size() == 2u; }, 60000));
}

TEST_F(Handover, EveryFileHandedOverBehindADialogArrivesInOrderWithOneSummary) {
    ASSERT_TRUE(h.wait_until([&] { return h.shell().subscribed(h.main_view(), files_event); }, 60000));
    json expected = json::array();
    std::vector<std::string> paths;
    for (int i = 1; i <= 12; ++i) {
        std::string name = "foto" + std::to_string(i) + ".png";
        paths.push_back(*dir / name);
        // The seventh is gone before the page reads it.
        if (i == 7) continue;
        ASSERT_TRUE(test::run_tool({"/usr/bin/convert", "-size", std::to_string(40 + i) + "x30",
                                    "xc:rgb(" + std::to_string(i * 20) + ",90,140)", paths.back()}).ok());
        expected.push_back(name);
    }
    h.eval("document.getElementById('about').click();");
    ASSERT_EQ(h.eval("return document.getElementById('info').open;"), true);
    // More hand-overs than the drops the host keeps, each on its own, as twelve starts give.
    for (const auto& path : paths) hand({path});
    // Scripts reach the page in order: once this has run, the page has heard of every file.
    ASSERT_EQ(h.eval("return document.getElementById('info').open;"), true);
    EXPECT_EQ(photo_names(h), json::array());
    h.eval("document.getElementById('close-info-button').click();");

    ASSERT_TRUE(h.wait_until([&] { return photo_names(h).size() == expected.size(); }, 120000));
    EXPECT_EQ(photo_names(h), expected);
    json after = state(h);
    ASSERT_TRUE(after["notice"].is_string());
    EXPECT_EQ(after["notice"].get<std::string>().rfind("11 von 12 übernommen. foto7.png: Bild nicht lesbar", 0), 0u)
        << after["notice"];
}

// A data folder holding the recovery copy of two unsaved photos, as a host killed with them left it.
void leave_recovery_copy(const test::ScratchFolder& folder) {
    test::HostChild host(folder.path());
    host.eval(R"JS(
      const app = await import('./app.js');
      const files = [];
      for (const [i, colour] of ['#c03030', '#3030c0'].entries()) {
        const c = new OffscreenCanvas(80 + i, 60);
        const g = c.getContext('2d');
        g.fillStyle = colour;
        g.fillRect(0, 0, c.width, c.height);
        files.push(new File([await c.convertToBlob({ type: 'image/png' })], `kopie${i + 1}.png`, { type: 'image/png' }));
      }
      await app.run('Fotos hinzufügen …', () => app.addPhotos(files));
    )JS");
    const std::string description = folder / "data/recovery/copy/description.json";
    auto copied = [&] {
        return std::filesystem::exists(description) &&
               json::parse(test::read_file(description), nullptr, false).value("photos", json::array()).size() == 2u;
    };
    // The host here is another process: its copy is looked for until it holds both photos.
    for (int i = 0; i < 3000 && !copied(); ++i) g_usleep(20000);
    ASSERT_TRUE(copied());
    host.kill();
}

// A file handed over at start while a recovery copy waits comes after the question: images join
// the project the answer left; a project file opens instead of it, asking first when the answer
// restored the unsaved work.
TEST_F(Handover, FilesHandedOverAtStartWaitForTheRecoveryQuestion) {
    const std::string project = make_project("Nach.merkalobilder", "Nach der Frage");
    struct Case {
        const char* answer;
        std::string handed;
        bool asks;  // whether opening the project file asks about unsaved changes first
        json names;
        const char* project;
    };
    const std::vector<Case> cases = {
        {"recovery-restore", *dir / "eins.png", false, {"kopie1.png", "kopie2.png", "eins.png"}, ""},
        {"recovery-discard", *dir / "eins.png", false, {"eins.png"}, ""},
        // The project file (version 2) keeps no file names.
        {"recovery-restore", project, true, {"", ""}, "Nach der Frage"},
        {"recovery-discard", project, false, {"", ""}, "Nach der Frage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " " + c.handed);
        test::ScratchFolder folder;
        leave_recovery_copy(folder);
        Harness late({.data_directory = folder.path(), .open_main_window = false});
        FileHandover early(late.shell());
        early.hand_over({c.handed});
        late.open_main_window();
        ASSERT_TRUE(late.wait_until(
            [&] { return late.eval("return document.getElementById('recovery').open;") == true; }, 60000));
        // The question stands alone: nothing handed over has been taken yet.
        EXPECT_EQ(photo_names(late), json::array());
        late.eval("document.getElementById('" + std::string(c.answer) + "').click();");
        if (c.asks) {
            ASSERT_TRUE(wait_for_confirm(late));
            late.eval("document.getElementById('confirm-ok').click();");
        }
        ASSERT_TRUE(late.wait_until([&] { return photo_names(late) == c.names; }, 120000)) << photo_names(late);
        json after = state(late);
        EXPECT_EQ(after["confirm"], false);
        EXPECT_EQ(after["header"]["project"], c.project);
        EXPECT_TRUE(after["notice"].is_null()) << after["notice"];
    }
}

TEST_F(Handover, ReadsAnswerOnlyForAnnouncedFilesInBoundedPieces) {
    std::uint32_t batch = h.drops().add({*dir / "eins.png"});
    const std::string b = std::to_string(batch);
    auto invoke = [&](const std::string& command, const std::string& args, WebKitWebView* view = nullptr) {
        return h.settle("merkaloHost.invoke('" + command + "', " + args + ")", view);
    };
    auto text = [](const std::string& t) { return json{{"ok", false}, {"string", true}, {"error", t}}; };
    const std::string size = std::to_string(test::read_file(*dir / "eins.png").size());
    EXPECT_EQ(invoke("drop_read", "{batch: " + b + ", index: 0, what: 'size'}"),
              json({{"ok", true}, {"value", std::stoi(size)}}));
    json head = invoke("drop_read", "{batch: " + b + ", index: 0, what: 'piece', offset: 1, length: 3}");
    EXPECT_EQ(head["value"]["bytes"], json::array({'P', 'N', 'G'}));
    EXPECT_EQ(
        invoke("drop_read", "{batch: " + b + ", index: 0, what: 'piece', offset: " + size + ", length: 8}")["value"]["bytes"],
        json::array());
    EXPECT_EQ(invoke("drop_read", "{batch: " + b + ", index: 1, what: 'piece', offset: 0, length: 8}"),
              text("Datei nicht verfügbar."));
    EXPECT_EQ(invoke("drop_read", "{batch: " + std::to_string(batch + 100) + ", index: 0, what: 'size'}"),
              text("Datei nicht verfügbar."));
    EXPECT_EQ(invoke("drop_read", "{batch: " + b + ", index: 0, what: 'piece', offset: 0, length: 16777217}"),
              text("Höchstens 16 MiB je Lesevorgang."));
    EXPECT_EQ(invoke("drop_read", "{batch: " + b + ", index: 0, what: 'piece', offset: -1, length: 8}")["error"]
                  .get<std::string>()
                  .rfind("Ungültige Angaben für „drop_read“", 0),
              0u);
    WebKitWebView* other = h.open_second_window();
    EXPECT_EQ(invoke("drop_read", "{batch: " + b + ", index: 0, what: 'size'}", other),
              text("Speichern ist nur im Hauptfenster möglich."));
}

TEST_F(Handover, AProjectFileDroppedOnTheWindowOpens) {
    const std::string file = make_project("Drop.merkalobilder", "Abgelegt");
    h.eval("document.getElementById('new').click();");
    std::vector<std::string> paths = {file};
    std::uint32_t batch = h.drops().add(paths);
    h.shell().emit(h.main_view(), "foto-drop", drop_event_payload(batch, paths));
    json opened = state(h);
    EXPECT_EQ(opened["photos"].size(), 2u);
    EXPECT_EQ(opened["header"]["project"], "Abgelegt");
}

// Saved files, and project files opened through "Öffnen", reach the recent files once the
// operation succeeded; a file that fails to open does not.
TEST_F(Handover, SavedAndChosenProjectsGoToTheRecentFilesOnceTheySucceeded) {
    auto taken = [&] { return h.recent().taken(); };
    const std::string file = make_project("Wahl.merkalobilder", "Gewählt");
    EXPECT_EQ(taken(), (std::vector<std::pair<std::string, std::string>>{{file, "application/x-merkalobilder"}}));

    const std::string broken = *dir / "kaputt.merkalobilder";
    test::write_file(broken, "MerkaloBilder/2\nnicht mehr");
    for (const auto& [chosen, opens] : {std::pair{broken, false}, {file, true}}) {
        h.eval("document.getElementById('new').click();");
        test::OpenDialog chooser({chosen});
        h.eval("document.getElementById('open').click();");
        ASSERT_TRUE(h.wait_until([&] { return chooser.done(); }));
        // The open has ended once the project is there or its failure is told.
        json after;
        ASSERT_TRUE(h.wait_until([&] {
            after = state(h);
            return opens ? after["header"]["project"] == "Gewählt" : after["notice"].is_string();
        }, 60000)) << chosen << ": " << after.dump();
        auto expected = opens ? std::vector<std::pair<std::string, std::string>>{{file, "application/x-merkalobilder"}}
                              : std::vector<std::pair<std::string, std::string>>{};
        // taken() hands over what was noted since it was last asked.
        std::vector<std::pair<std::string, std::string>> noted;
        auto more = [&] {
            for (auto& entry : taken()) noted.push_back(entry);
            return noted.size() >= expected.size() && !noted.empty();
        };
        if (opens) {
            EXPECT_TRUE(h.wait_until(more)) << chosen;
        } else {
            // Nothing may come: a short look after the failure was told.
            h.pump(300);
            more();
            EXPECT_EQ(after["header"]["project"], "") << chosen;
        }
        EXPECT_EQ(noted, expected) << chosen;
    }
}

}  // namespace
}  // namespace merkalo
