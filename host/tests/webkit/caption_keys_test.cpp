// From caption to caption in the web view users get: Ctrl+Enter, Ctrl+Shift+Enter and Ctrl+D as
// the real keyboard sends them, the caret at the end of the caption reached.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "outside_tools.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;
using test::xdotool;

// Two steps forwards, the caption above taken, and back to the first.
TEST(CaptionKeys, NextPreviousAndTheCaptionAboveFromTheRealKeyboard) {
    Harness h;
    gtk_window_present(h.main_window());
    ASSERT_EQ(h.eval(R"JS(
      const app = await import('./app.js');
      const c = new OffscreenCanvas(64, 48);
      c.getContext('2d').fillRect(0, 0, 64, 48);
      const blob = await c.convertToBlob({ type: 'image/png' });
      const files = [0, 1, 2].map((i) => new File([blob], `f${i}.png`, { type: 'image/png' }));
      await app.run('Fotos hinzufügen …', () => app.addPhotos(files));
      const first = document.querySelector('#photo-list > li .caption');
      first.value = 'Riss im Putz';
      first.dispatchEvent(new Event('input', { bubbles: true }));
      first.focus();
      return app.state.photos.length;
    )JS"), 3);
    const char* look = R"JS(
      const app = await import('./app.js');
      const fields = [...document.querySelectorAll('#photo-list > li .caption')];
      const field = document.activeElement;
      return { at: fields.indexOf(field), caret: field.selectionStart === field.value.length,
               captions: app.state.photos.map((p) => p.caption) };
    )JS";
    const struct { const char* keys; int at; json captions; } steps[] = {
        {"ctrl+Return", 1, json::array({"Riss im Putz", "", ""})},
        {"ctrl+d", 1, json::array({"Riss im Putz", "Riss im Putz", ""})},
        {"ctrl+Return", 2, json::array({"Riss im Putz", "Riss im Putz", ""})},
        {"ctrl+shift+Return", 1, json::array({"Riss im Putz", "Riss im Putz", ""})},
        {"ctrl+shift+Return", 0, json::array({"Riss im Putz", "Riss im Putz", ""})},
    };
    for (const auto& step : steps) {
        xdotool(h, std::string("mousemove 900 600 sleep 0.2 key ") + step.keys);
        ASSERT_TRUE(h.wait_until([&] {
            json seen = h.eval(look);
            return seen["at"] == step.at && seen["captions"] == step.captions && seen["caret"] == true;
        }, 5000)) << step.keys << ": " << h.eval(look);
    }
}

}  // namespace
}  // namespace merkalo
