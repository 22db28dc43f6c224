// Text blocks in the web view users get: kept in the website data of the user's data folder, so
// that they are there again after the program was closed and started anew; loaded and saved as
// text files through the host's own Open and save dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../unit/save_test_support.h"
#include "harness.h"
#include "host_child.h"
#include "open_dialog.h"
#include "outside_tools.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;
using test::HostChild;
using test::OpenDialog;
using test::wait_in_page;

// Polls in the page until `condition` holds (a JS expression), at most as long as the call's timeout.
std::string until(const std::string& condition) {
    return "while (!(" + condition + ")) await new Promise((r) => setTimeout(r, 50));";
}

const std::string open_blocks = "document.getElementById('text-blocks').click();" +
                                until("document.getElementById('text-blocks-dialog').open");
const std::string rows = R"JS(
  return [...document.querySelectorAll('#text-block-list .text-block-text')].map((f) => f.value);
)JS";

// Real key presses: the pointer over the window gives it the keyboard (no window manager under
// Xvfb). `type` takes all that follows as text: one command per call.
void keys(const std::string& script) {
    auto done = test::run_tool({"sh", "-c", "xdotool mousemove 900 600 sleep 0.2 " + script});
    ASSERT_TRUE(done.ok()) << script << ": " << done.err;
}

TEST(TextBlocks, KeptAfterTheProgramIsClosedAndStartedAgain) {
    test::ScratchFolder data;
    {
        HostChild program(data.path());
        program.eval(open_blocks + "document.getElementById('text-block-new').focus();");
        keys("type --delay 40 'Riss im Putz, Breite ca. 0,3 mm'");
        keys("key Return");
        keys("type --delay 40 'Fuge offen'");
        keys("key Return");
        ASSERT_EQ(program.eval(until("document.querySelectorAll('#text-block-list li').length === 2") + rows),
                  json::array({"Riss im Putz, Breite ca. 0,3 mm", "Fuge offen"}));
        program.eval("document.getElementById('text-blocks-done').click();");
        ASSERT_TRUE(program.close_window());
        ASSERT_EQ(program.end(), 0);
    }
    HostChild again(data.path());
    EXPECT_EQ(again.eval(open_blocks + rows), json::array({"Riss im Putz, Breite ca. 0,3 mm", "Fuge offen"}));
    // And in a caption: "fu", Ctrl+Space, Enter.
    again.eval(R"JS(
      document.getElementById('text-blocks-done').click();
      const app = await import('./app.js');
      const c = new OffscreenCanvas(64, 48);
      c.getContext('2d').fillRect(0, 0, 64, 48);
      const png = await c.convertToBlob({ type: 'image/png' });
      await app.run('Fotos hinzufügen …', async () => app.addPhotos([new File([png], 'a.png', { type: 'image/png' })]));
    )JS");
    // Focused once the tile is in place and drawn.
    ASSERT_EQ(again.eval(R"JS(
      const field = document.querySelector('#photo-list textarea.caption');
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      field.focus();
      return document.activeElement === field;
    )JS"), true);
    keys("type fu");
    keys("key ctrl+space");
    EXPECT_EQ(again.eval(until("document.getElementById('text-block-popup')?.hidden === false") + R"JS(
      return [...document.querySelectorAll('#text-block-popup [role="option"]')].map((o) => o.textContent);
    )JS"), json::array({"Fuge offen"}));
    // MERKALO_SHOTS=<folder> keeps a picture of the list in each theme to look at.
    if (const char* dir = g_getenv("MERKALO_SHOTS")) {
        for (const char* theme : {"light", "dark"}) {
            again.eval(std::string("document.documentElement.dataset.theme = '") + theme +
                       "'; await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));");
            test::run_tool({"import", "-window", "root", std::string(dir) + "/webkit-text-blocks-" + theme + ".png"});
        }
    }
    keys("key Return");
    EXPECT_EQ(again.eval("const app = await import('./app.js');" + until("app.state.photos[0].caption !== 'fu' && app.state.photos[0].caption !== ''") +
                         "return app.state.photos[0].caption;"),
              "Fuge offen");
}

TEST(TextBlocks, LoadedAndSavedThroughTheHostsDialogs) {
    test::ScratchFolder dir;
    // Windows line ends, a byte order mark, a duplicate and a line too long for a caption.
    test::write_file(dir / "Bausteine.txt", "\xef\xbb\xbf" "Fuge offen\r\nNässe im Keller\r\nFuge offen\r\n" +
                                                std::string(181, 'x') + "\r\nAbplatzung am Sockel\r\n");
    Harness h;
    gtk_window_present(h.main_window());
    h.eval(open_blocks);
    {
        OpenDialog dialog({dir / "Bausteine.txt"});
        h.eval("document.getElementById('text-blocks-load').click();");
        ASSERT_TRUE(h.wait_until([&] { return dialog.done(); })) << "no Open dialog";
        EXPECT_EQ(dialog.parent(), h.main_window());
        EXPECT_EQ(dialog.multiple(), false);
        ASSERT_EQ(dialog.filter_names(), (std::vector<std::string>{"Textdateien", "Alle Dateien"}));
        EXPECT_TRUE(dialog.lists(0, "Bausteine.txt"));
        EXPECT_TRUE(dialog.lists(0, "liste", "text/plain"));
        EXPECT_FALSE(dialog.lists(0, "foto.jpg", "image/jpeg"));
        EXPECT_TRUE(dialog.selected_under_shown_filter());
    }
    EXPECT_EQ(wait_in_page(h, "document.getElementById('text-blocks-note').textContent"),
              "3 Textbausteine hinzugefügt. 1 doppelter übersprungen. 1 ungültige Zeile übersprungen.");
    EXPECT_EQ(h.eval(rows), json::array({"Fuge offen", "Nässe im Keller", "Abplatzung am Sockel"}));

    h.dialog().answer_path(dir / "Export.txt");
    h.eval("document.getElementById('text-blocks-note').textContent = ''; document.getElementById('text-blocks-save').click();");
    EXPECT_EQ(wait_in_page(h, "document.getElementById('text-blocks-note').textContent"), "Datei gespeichert.");
    auto requests = h.dialog().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Textbausteine speichern");
    EXPECT_EQ(requests[0].proposed_name, "Textbausteine.txt");
    EXPECT_EQ(requests[0].filter_name, "Textbausteine");
    EXPECT_EQ(requests[0].extension, "txt");
    EXPECT_EQ(test::read_file(dir / "Export.txt"), "Fuge offen\nNässe im Keller\nAbplatzung am Sockel\n");
    // Read as UTF-8 by an outside reader; a text file is no recent document of the program.
    EXPECT_TRUE(test::run_tool({"iconv", "-f", "UTF-8", "-t", "UTF-16", dir / "Export.txt"}).ok());
    EXPECT_TRUE(h.recent().taken().empty());

    // Another ending than .txt is refused by the host, and the file is not written.
    h.dialog().answer_path(dir / "Export.pdf");
    h.eval("document.getElementById('text-blocks-note').textContent = ''; document.getElementById('text-blocks-save').click();");
    EXPECT_EQ(wait_in_page(h, "document.getElementById('text-blocks-note').textContent"),
              "Bitte verwenden Sie die Dateiendung .txt.");
    EXPECT_FALSE(std::filesystem::exists(dir / "Export.pdf"));
}

}  // namespace
}  // namespace merkalo
