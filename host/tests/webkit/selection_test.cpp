// Selecting photos in the web view users get, with the real pointer and keyboard: a click and a
// Shift+click select a range, the bar's "Bildunterschrift setzen" opens the dialog of 3, whose
// caption typed on the keyboard goes to the three photos as one step that Ctrl+Z takes back;
// Ctrl+A, Esc and "Ausgewählte entfernen" with its "Rückgängig". The recovery copy on disk
// follows both steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../unit/save_test_support.h"
#include "harness.h"
#include "outside_tools.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;
using test::xdotool;

// The captions the recovery copy on disk holds, or null while there is none.
json kept_captions(const std::string& data) {
    const std::string description = data + "/data/recovery/copy/description.json";
    if (!g_file_test(description.c_str(), G_FILE_TEST_EXISTS)) return nullptr;
    json d = json::parse(test::read_file(description), nullptr, false);
    if (!d.is_object() || !d["photos"].is_array()) return nullptr;
    std::vector<std::string> captions;
    for (const json& photo : d["photos"]) captions.push_back(photo.value("caption", ""));
    return captions;
}

// Five photos taken in as from the file chooser, captions A to E.
const char* five_photos = R"JS(
  const app = await import('./app.js');
  const files = [];
  for (const [i, name] of ['a', 'b', 'c', 'd', 'e'].entries()) {
    const c = new OffscreenCanvas(160, 100);
    const g = c.getContext('2d');
    g.fillStyle = `hsl(${i * 60} 60% 50%)`;
    g.fillRect(0, 0, 160, 100);
    files.push(new File([await c.convertToBlob({ type: 'image/png' })], `${name}.png`, { type: 'image/png' }));
  }
  await app.run('Fotos hinzufügen …', () => app.addPhotos(files));
  for (const [i, item] of app.state.photos.entries()) app.state.setCaption(item, 'ABCDE'[i]);
  app.state.markSaved();
  return app.state.photos.length;
)JS";

// What the window shows: the captions, the selected ones, the bar and the dialog.
const char* look = R"JS(
  const app = await import('./app.js');
  const dialog = document.getElementById('caption-dialog');
  const notice = document.getElementById('notification');
  return {
    captions: app.state.photos.map((p) => p.caption).join('|'),
    selected: app.selectedPhotos().map((p) => p.caption).join('|'),
    ticked: [...document.querySelectorAll('#photo-list .pick-box')].filter((b) => b.checked).length,
    bar: document.getElementById('selection-bar').hidden ? '' : document.getElementById('selection-count').textContent,
    dialog: dialog.open ? document.getElementById('heading-caption-dialog').textContent : '',
    field: document.getElementById('caption-dialog-text').value,
    focusInField: document.activeElement === document.getElementById('caption-dialog-text'),
    notice: notice.hidden ? '' : document.getElementById('notification-text').textContent,
    undo: document.getElementById('project-undo').title,
    announced: document.getElementById('announcement').textContent,
    dirty: app.state.dirty,
  };
)JS";

TEST(SelectionInTheWebView, ARangeClickedGetsOneCaptionFromTheDialogOfThreeAsOneStep) {
    test::ScratchFolder data;
    test::HarnessOptions options;
    options.data_directory = data.path();
    Harness h(options);
    gtk_window_present(h.main_window());
    ASSERT_EQ(h.eval(five_photos, nullptr, 60000), 5);

    // The screen point at the middle of an element of the page.
    auto at = [&](const std::string& selector) {
        json box = h.eval("const el = document.querySelector(`" + selector + "`); el.scrollIntoView({ block: 'nearest' });"
                          "const r = el.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];");
        gint left = 0, top = 0;
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(h.main_view())), &left, &top);
        return std::to_string(left + box[0].get<int>()) + " " + std::to_string(top + box[1].get<int>());
    };
    auto until = [&](const std::string& key, const json& value) {
        return h.wait_until([&] { return h.eval(look)[key] == value; }, 10000);
    };
    auto preview = [](int i) { return "#photo-list > li:nth-child(" + std::to_string(i + 1) + ") .preview"; };

    // A click on photo 2, Shift+click on photo 4.
    xdotool(h, "mousemove " + at(preview(1)) + " sleep 0.2 click 1 sleep 0.2");
    ASSERT_TRUE(until("selected", "B")) << h.eval(look);
    xdotool(h, "mousemove " + at(preview(3)) + " sleep 0.2 keydown shift click 1 keyup shift sleep 0.2");
    ASSERT_TRUE(until("selected", "B|C|D")) << h.eval(look);
    json seen = h.eval(look);
    EXPECT_EQ(seen["bar"], "3 ausgewählt");
    EXPECT_EQ(seen["ticked"], 3);
    EXPECT_EQ(seen["dirty"], false) << "selecting changes nothing of the project";

    // "Bildunterschrift setzen", the caption typed, "Übernehmen".
    xdotool(h, "mousemove " + at("#caption-selected") + " sleep 0.2 click 1");
    ASSERT_TRUE(until("dialog", "Bildunterschrift für 3 Fotos")) << h.eval(look);
    EXPECT_EQ(h.eval(look)["focusInField"], true);
    xdotool(h, "type --delay 40 'Riss im Putz, Breite ca. 0,3 mm'");
    ASSERT_TRUE(until("field", "Riss im Putz, Breite ca. 0,3 mm")) << h.eval(look);
    xdotool(h, "mousemove " + at("#caption-dialog-apply") + " sleep 0.2 click 1");
    const std::string caption = "Riss im Putz, Breite ca. 0,3 mm";
    ASSERT_TRUE(until("captions", "A|" + caption + "|" + caption + "|" + caption + "|E")) << h.eval(look);
    seen = h.eval(look);
    EXPECT_EQ(seen["dialog"], "");
    EXPECT_EQ(seen["bar"], "3 ausgewählt") << "the selection stays";
    EXPECT_EQ(seen["undo"], "Rückgängig: Bildunterschrift für 3 Fotos (Strg+Z)");
    EXPECT_EQ(seen["dirty"], true);
    const json captioned = json::array({"A", caption, caption, caption, "E"});
    EXPECT_TRUE(h.wait_until([&] { return kept_captions(data.path()) == captioned; })) << kept_captions(data.path());

    // Ctrl+Z on the real keyboard (the focus is back on the bar's button): one step back.
    xdotool(h, "key ctrl+z");
    ASSERT_TRUE(until("captions", "A|B|C|D|E")) << h.eval(look);
    seen = h.eval(look);
    EXPECT_EQ(seen["announced"], "Rückgängig: Bildunterschrift für 3 Fotos.");
    EXPECT_EQ(seen["dirty"], false);

    // Ctrl+A selects every photo, Esc clears.
    xdotool(h, "key ctrl+a");
    ASSERT_TRUE(until("selected", "A|B|C|D|E")) << h.eval(look);
    xdotool(h, "key Escape");
    ASSERT_TRUE(until("bar", "")) << h.eval(look);
    EXPECT_EQ(h.eval(look)["selected"], "");

    // Two removed at once, and brought back by the notice's "Rückgängig".
    xdotool(h, "mousemove " + at(preview(0)) + " sleep 0.2 click 1 sleep 0.2");
    xdotool(h, "mousemove " + at(preview(4)) + " sleep 0.2 keydown ctrl click 1 keyup ctrl sleep 0.2");
    ASSERT_TRUE(until("selected", "A|E")) << h.eval(look);
    xdotool(h, "mousemove " + at("#remove-selected") + " sleep 0.2 click 1");
    ASSERT_TRUE(until("captions", "B|C|D")) << h.eval(look);
    EXPECT_EQ(h.eval(look)["notice"], "2 Fotos entfernt.");
    EXPECT_TRUE(h.wait_until([&] { return kept_captions(data.path()) == json::array({"B", "C", "D"}); }))
        << kept_captions(data.path());
    xdotool(h, "mousemove " + at("#notification-undo") + " sleep 0.2 click 1");
    ASSERT_TRUE(until("captions", "A|B|C|D|E")) << h.eval(look);
    EXPECT_EQ(h.eval(look)["dirty"], false);
}

}  // namespace
}  // namespace merkalo
