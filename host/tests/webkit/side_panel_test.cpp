// The side panel in the web view users get: "PDF erstellen" and "Word-Datei erstellen" whole in
// view, without scrolling the panel, from the window's first size down to its smallest; at the
// first size the project data fit as well.
#include <gtest/gtest.h>

#include <string>

#include "core/app_identity.h"
#include "harness.h"
#include "outside_tools.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;

// A photo (so that the button is enabled) and a logo, whose row is the project data's tallest.
const char* fill = R"JS(
  const app = await import('./app.js');
  const picture = async (w, h) => {
    const c = new OffscreenCanvas(w, h);
    c.getContext('2d').fillRect(0, 0, w, h);
    return c.convertToBlob({ type: 'image/png' });
  };
  await app.run('Fotos hinzufügen …', async () => app.addPhotos([new File([await picture(400, 300)], 'a.png', { type: 'image/png' })]));
  const logo = await picture(320, 80);
  app.state.setLogo({ blob: logo, src: URL.createObjectURL(logo) });
  await document.fonts.ready;
)JS";

const char* look = R"JS(
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const side = document.querySelector('.side');
  const data = document.querySelector('.side > .project-data');
  const button = document.getElementById('pdf').getBoundingClientRect();
  const panel = side.getBoundingClientRect();
  // The button is what the window shows at its corners: nothing lies over it.
  const hit = (x, y, id = 'pdf') => document.getElementById(id).contains(document.elementFromPoint(x, y));
  // "Word-Datei erstellen" below it, whole in view as well.
  const word = document.getElementById('docx').getBoundingClientRect();
  return {
    size: [innerWidth, innerHeight],
    whole: button.top >= panel.top && button.bottom <= Math.min(panel.bottom, innerHeight) &&
      hit(button.left + 2, button.top + 2) && hit(button.right - 2, button.bottom - 2),
    wordWhole: word.top >= button.bottom && word.bottom <= Math.min(panel.bottom, innerHeight) &&
      hit(word.left + 2, word.top + 2, 'docx') && hit(word.right - 2, word.bottom - 2, 'docx'),
    disabled: document.getElementById('pdf').disabled,
    sideScrolls: side.scrollHeight > side.clientHeight || side.scrollWidth > side.clientWidth,
    dataHidden: data.scrollHeight - data.clientHeight,
  };
)JS";

TEST(SidePanel, TheReportButtonIsWholeInViewAtEveryWindowSize) {
    Harness h;
    gtk_window_present(h.main_window());
    h.eval(fill, nullptr, 60000);
    const struct { int width, height; bool data_fits; } sizes[] = {
        {1180, 780, true},
        {1000, 700, false},
        {identity::main_window_min_width, identity::main_window_min_height, false},
        {1600, 1000, true},
    };
    for (const auto& s : sizes) {
        gtk_window_resize(h.main_window(), s.width, s.height);
        ASSERT_TRUE(h.wait_until([&] { return h.eval("return [innerWidth, innerHeight];") == json::array({s.width, s.height}); }))
            << s.width << " x " << s.height;
        json got = h.eval(look);
        EXPECT_EQ(got["whole"], true) << got;
        EXPECT_EQ(got["wordWhole"], true) << got;
        EXPECT_EQ(got["disabled"], false) << got;
        EXPECT_EQ(got["sideScrolls"], false) << got;
        if (s.data_fits) {
            EXPECT_EQ(got["dataHidden"], 0) << got;
        }
        // MERKALO_SHOTS=<folder> keeps a picture of each size to look at.
        if (const char* dir = g_getenv("MERKALO_SHOTS")) {
            h.pump(500);
            const std::string name = std::string(dir) + "/webkit-side-" + std::to_string(s.width) + "x" + std::to_string(s.height) + ".png";
            test::run_tool({"import", "-window", "root", name});
        }
    }
}

}  // namespace
}  // namespace merkalo
