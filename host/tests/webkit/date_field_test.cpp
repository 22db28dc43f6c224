// The date field in the web view users get, typed into from the keyboard: WebKitGTK's field does
// not move on from the day by itself, so eight digits typed in a row must still be day, month
// and year.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "outside_tools.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;
using test::xdotool;

TEST(DateField, DigitsTypedInARowAreDayMonthAndYear) {
    Harness h;
    gtk_window_present(h.main_window());
    const struct { const char* typed; const char* date; const char* shown; } cases[] = {
        {"03122026", "2026-12-03", "03.12.2026"},
        {"29022024", "2024-02-29", "29.02.2024"},
        // The field's own way, with the separators, stays as it was.
        {"14.07.2025", "2025-07-14", "14.07.2025"},
        {"01012030", "2030-01-01", "01.01.2030"},
    };
    for (const auto& c : cases) {
        h.eval("const d = document.getElementById('date'); d.blur(); d.focus();");
        // The pointer over the window gives it the keyboard (no window manager under Xvfb).
        xdotool(h, std::string("mousemove 900 600 sleep 0.2 type --delay 120 ") + c.typed);
        json got = h.eval(R"JS(
          const app = await import('./app.js');
          const d = document.getElementById('date');
          const typed = d.value;
          d.blur();
          return { typed, model: app.state.header.date, shown: document.getElementById('date-de').textContent };
        )JS");
        EXPECT_EQ(got["typed"], c.date) << c.typed << ": " << got;
        EXPECT_EQ(got["model"], c.date) << c.typed << ": " << got;
        EXPECT_EQ(got["shown"], c.shown) << c.typed << ": " << got;
    }
    // All the typing of one visit of the field is one step to undo.
    EXPECT_EQ(h.eval("const app = await import('./app.js'); app.state.undo(); return app.state.header.date;"), "2025-07-14");
}

}  // namespace
}  // namespace merkalo
