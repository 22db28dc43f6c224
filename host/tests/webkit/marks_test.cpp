// The new marks and turning in the web view users get: "Nummer", "Schwärzen" and "Freihand"
// drawn by pointer events and keys on the editor's canvas, the photo turned, "Speichern" writing
// a version 3 project that "Öffnen" reads back with the same marks and turn; the editor's undo and
// redo keys pressed on the real keyboard, and the help that follows the chosen tool.
#include <gtest/gtest.h>

#include <string>

#include "../unit/save_test_support.h"
#include "harness.h"
#include "open_dialog.h"
#include "outside_tools.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;
using test::read_file;
using test::xdotool;

// One photo taken in, the editor opened on it by its "Markieren" button.
const char* open_editor = R"JS(
  const app = await import('./app.js');
  const c = new OffscreenCanvas(400, 300);
  const g = c.getContext('2d');
  g.fillStyle = '#203050';
  g.fillRect(0, 0, 400, 300);
  g.fillStyle = '#c0d0e0';
  g.fillRect(0, 0, 200, 150);
  const file = new File([await c.convertToBlob({ type: 'image/png' })], 'a.png', { type: 'image/png' });
  await app.run('Fotos hinzufügen …', () => app.addPhotos([file]));
  for (const [id, value] of Object.entries({ project: 'Halle 3', location: 'Köln', date: '2026-12-14', author: 'Jörg' })) {
    const input = document.getElementById(id);
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }
  document.querySelector('#photo-list > li button.mark').click();
  while (!document.getElementById('editor').open || document.getElementById('busy').open)
    await new Promise((r) => setTimeout(r, 50));
  return document.getElementById('drawing').width;
)JS";

// Draws with pointer events and keys, turns right once and applies.
const char* draw = R"JS(
  const app = await import('./app.js');
  const canvas = document.getElementById('drawing');
  const choose = (v) => document.querySelector(`#editor input[name="shape"][value="${v}"]`).click();
  const pointer = (type, x, y) => {
    const box = canvas.getBoundingClientRect();
    canvas.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 1, isPrimary: true, button: 0,
      clientX: box.left + x * box.width, clientY: box.top + y * box.height }));
  };
  const dragTo = (from, to) => {
    pointer('pointerdown', ...from);
    for (let i = 1; i <= 5; i++) pointer('pointermove', from[0] + ((to[0] - from[0]) * i) / 5, from[1] + ((to[1] - from[1]) * i) / 5);
    pointer('pointerup', ...to);
  };
  const key = (k, shiftKey = false) => canvas.dispatchEvent(new KeyboardEvent('keydown', { key: k, shiftKey, bubbles: true }));
  choose('redact');
  dragTo([0.1, 0.1], [0.4, 0.4]);
  choose('freehand');
  dragTo([0.5, 0.5], [0.9, 0.7]);
  choose('number');
  canvas.focus();
  key('Enter');
  key('ArrowRight', true);
  key('Enter');
  document.getElementById('turn-right').click();
  const working = app.editorState.marks.map((m) => ({ ...m }));
  await app.applyEditor();
  const item = app.state.photos[0];
  return { working, marks: item.marks, turn: item.turn, open: document.getElementById('editor').open };
)JS";

// One harness carries the whole round trip: draw and apply, export the report, save, empty the
// project, open the saved file. `drawn` keeps what the page held after applying and is what the
// reopened marks are measured against at the end.
TEST(MarksInTheWebView, NewKindsAndATurnAreSavedAsVersion3AndOpenAgain) {
    test::ScratchFolder dir;
    Harness h;
    // The script returns only once the editor is open and the busy dialog closed, a state the
    // drawing script relies on. The photo is 400 pixels wide, while the canvas it is drawn on is
    // 1920.
    EXPECT_EQ(h.eval(open_editor, nullptr, 60000), 1920);
    json drawn = h.eval(draw);
    // Two drags and one key sequence make three marks: Enter, Shift+ArrowRight and Enter together
    // leave a single number, not two. The assertion stops the test here because the lines below
    // index into the list, which is in drawing order.
    ASSERT_EQ(drawn["working"].size(), 3u) << drawn;
    EXPECT_EQ(drawn["working"][0]["type"], "redact");
    EXPECT_EQ(drawn["working"][1]["type"], "freehand");
    EXPECT_EQ(drawn["working"][2]["type"], "number");
    // The drag sends five moves, at x = 0.58, 0.66, 0.74, 0.82 and 0.9. Asking for at least four
    // entries shows that the path between the ends was kept, without fixing how many points the
    // editor stores.
    EXPECT_GE(drawn["working"][1]["points"].size(), 4u);
    // `working` was copied after the turn and before applyEditor(), so this shows that applying
    // hands the editor's marks to the photo unchanged.
    EXPECT_EQ(drawn["marks"], drawn["working"]);
    EXPECT_EQ(drawn["turn"], 1);
    EXPECT_EQ(drawn["open"], false);

    // Clicks a button and waits until its task has ended; yields the notification.
    auto click = [&](const std::string& id) {
        // `id` is spliced into the script as it is, so pass plain element ids without quotes. The
        // first 50 ms let the click's task begin; without them the loop could find nothing running
        // yet and return too early.
        return h.eval(R"JS(
          const app = await import('./app.js');
          document.getElementById(')JS" + id + R"JS(').click();
          await new Promise((r) => setTimeout(r, 50));
          while (app.running || document.getElementById('busy').open) await new Promise((r) => setTimeout(r, 50));
          return document.getElementById('notification-text').textContent;
        )JS", nullptr, 60000);
    };

    // The report's image is the turned photo: 300 × 400 at "Standard" is taken as it is.
    const std::string report = dir / "Halle.pdf";
    // The path is set before the click, because click() comes back only when the whole task, the
    // file dialog included, has ended.
    h.dialog().answer_path(report);
    EXPECT_EQ(click("pdf"), "Datei gespeichert.");
    test::ToolOutput images = test::run_tool({"pdfimages", "-list", report});
    // The pattern is the type, width and height columns of pdfimages with their padding. The photo
    // went in as 400 × 300, so the swapped sides show that the turn reached the report.
    EXPECT_NE(images.out.find("image     300   400"), std::string::npos) << images.out;

    const std::string target = dir / "Halle.merkalobilder";
    h.dialog().answer_path(target);
    EXPECT_EQ(click("save"), "Datei gespeichert.");
    const std::string file = read_file(target);
    // The first line is 16 bytes with its line feed. Its 2 and the 3 of the project's "version"
    // below are separate numbers, and this project has both.
    EXPECT_EQ(file.substr(0, 16), "MerkaloBilder/2\n");
    // The comma and, below, the closing brace end the numbers, so that 30 or 10 would not match.
    // They also tie the test to JSON written without spaces and with "turn" as the last key of its
    // object.
    EXPECT_NE(file.find("\"version\":3,"), std::string::npos);
    EXPECT_NE(file.find("\"turn\":1}"), std::string::npos);

    // The project has to be empty before the file is opened: the last script waits for a photo to
    // appear and would otherwise take the old one for the reopened one.
    h.eval("document.getElementById('new').click();");
    test::OpenDialog chooser({target});
    h.eval("document.getElementById('open').click();");
    ASSERT_TRUE(h.wait_until([&] { return chooser.done(); }));
    // done() says only that the dialog was answered; reading the file comes after that. Waiting
    // for a photo first covers the time before the opening task has begun, when `app.running` is
    // still false.
    json opened = h.eval(R"JS(
      const app = await import('./app.js');
      while (!app.state.photos.length || app.running || document.getElementById('busy').open)
        await new Promise((r) => setTimeout(r, 50));
      const item = app.state.photos[0];
      return { marks: item.marks, turn: item.turn };
    )JS", nullptr, 60000);
    // The marks are compared exactly, with no tolerance, so coordinates must come through saving
    // and opening without rounding.
    EXPECT_EQ(opened["marks"], drawn["marks"]);
    EXPECT_EQ(opened["turn"], 1);
}

// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y as the keyboard sends them to the web view (an upper-case "Z"
// with Shift); the help and the note of "Schwärzen" as the tool changes.
TEST(MarksInTheWebView, RedoKeysAndTheHelpOfEachTool) {
    Harness h;
    gtk_window_present(h.main_window());
    EXPECT_EQ(h.eval(open_editor, nullptr, 60000), 1920);
    // Two arrows by keyboard events; the keys of undo and redo come from the X server.
    h.eval(R"JS(
      const canvas = document.getElementById('drawing');
      document.querySelector('#editor input[name="shape"][value="arrow"]').click();
      canvas.focus();
      const key = (k) => canvas.dispatchEvent(new KeyboardEvent('keydown', { key: k, shiftKey: true, bubbles: true }));
      for (const dx of [1, 2]) {
        key('Enter');
        for (let i = 0; i < dx; i++) key('ArrowRight');
        key('Enter');
      }
    )JS");
    auto look = [&] {
        return h.eval(R"JS(
          const app = await import('./app.js');
          return { marks: app.editorState.marks.length, count: document.getElementById('mark-count').textContent,
                   open: document.getElementById('editor').open };
        )JS");
    };
    EXPECT_EQ(look()["marks"], 2);
    // The pointer over the window gives it the keyboard (no window manager under Xvfb).
    const struct { const char* keys; int marks; } steps[] = {
        {"ctrl+z", 1}, {"ctrl+z", 0}, {"ctrl+shift+z", 1}, {"ctrl+y", 2}, {"ctrl+y", 2}, {"ctrl+z", 1},
    };
    for (const auto& step : steps) {
        h.eval("document.getElementById('drawing').focus();");
        xdotool(h, std::string("mousemove 900 600 sleep 0.2 key ") + step.keys);
        ASSERT_TRUE(h.wait_until([&] { return look()["marks"] == step.marks; }, 5000)) << step.keys << ": " << look();
    }
    EXPECT_EQ(look()["count"], "1 Markierung");
    EXPECT_EQ(look()["open"], true);

    json help = h.eval(R"JS(
      const seen = {};
      for (const shape of ['freehand', 'rect', 'redact']) {
        document.querySelector(`#editor input[name="shape"][value="${shape}"]`).click();
        const note = document.getElementById('redact-note');
        seen[shape] = { help: document.getElementById('drawing-help').textContent,
                        note: note.getBoundingClientRect().height > 0 ? note.textContent : '' };
      }
      return seen;
    )JS");
    const std::string seed = "Ziehen Sie im Bild. Mit der Tastatur: Pfeiltasten zum Bewegen, Eingabe für Start und Ende, Esc zum Abbrechen.";
    const std::string note = "Geschwärzt wird im Bericht. Die Projektdatei behält das Originalfoto.";
    EXPECT_EQ(help["rect"]["help"], seed) << help;
    EXPECT_EQ(help["rect"]["note"], "");
    EXPECT_EQ(help["freehand"]["note"], "");
    EXPECT_NE(help["freehand"]["help"].get<std::string>().find("jeden Punkt"), std::string::npos) << help;
    EXPECT_EQ(help["redact"]["note"], note) << help;
}

}  // namespace
}  // namespace merkalo
