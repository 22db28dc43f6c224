// The dialog "Pläne" in the web view users get, with the real pointer and keyboard: a plan chosen
// in the host's Open dialog, a position clicked and dragged toward its view direction, another
// one placed, moved and turned by keys; "Übernehmen" is one step that Ctrl+Z takes back.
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
using test::OpenDialog;
using test::wait_in_page;
using test::xdotool;

const char* three_photos = R"JS(
  const app = await import('./app.js');
  const files = [];
  for (const [i, name] of ['a', 'b', 'c'].entries()) {
    const c = new OffscreenCanvas(160, 100);
    const g = c.getContext('2d');
    g.fillStyle = `hsl(${i * 90} 60% 50%)`;
    g.fillRect(0, 0, 160, 100);
    files.push(new File([await c.convertToBlob({ type: 'image/png' })], `${name}.png`, { type: 'image/png' }));
  }
  await app.run('Fotos hinzufügen …', () => app.addPhotos(files));
  return app.state.photos.length;
)JS";

// Each photo's position in the project, rounded to hundredths; null for none.
const char* positions = R"JS(
  const app = await import('./app.js');
  return app.state.photos.map((item) => {
    const p = app.state.positionOf(item);
    return p && [p.plan.name, Math.round(p.x * 100) / 100, Math.round(p.y * 100) / 100, p.angle];
  });
)JS";

TEST(PlansInTheWebView, PositionsByRealPointerAndKeysAreOneStep) {
    test::ScratchFolder dir;
    const std::string plan = dir / "Erdgeschoss.png";
    {
        auto made = test::run_tool({"convert", "-size", "800x500", "xc:white", "-stroke", "black", "-strokewidth", "6",
                                    "-fill", "none", "-draw", "rectangle 20,20 780,480", plan});
        ASSERT_TRUE(made.ok()) << made.err;
    }
    Harness h;
    gtk_window_present(h.main_window());
    ASSERT_EQ(h.eval(three_photos, nullptr, 60000), 3);

    // The screen point at fractions (fx, fy) of an element of the page.
    auto at = [&](const std::string& selector, double fx = 0.5, double fy = 0.5) {
        json box = h.eval("const r = document.querySelector(`" + selector + "`).getBoundingClientRect();"
                          "return [Math.round(r.left + r.width * " + std::to_string(fx) + "), Math.round(r.top + r.height * " +
                          std::to_string(fy) + ")];");
        gint left = 0, top = 0;
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(h.main_view())), &left, &top);
        return std::pair{left + box[0].get<int>(), top + box[1].get<int>()};
    };
    auto point = [](std::pair<int, int> p) { return std::to_string(p.first) + " " + std::to_string(p.second); };
    auto option = [](int n) { return "#plan-photos > li:nth-child(" + std::to_string(n) + ")"; };

    xdotool(h, "mousemove " + point(at("#plans-button")) + " sleep 0.2 click 1");
    ASSERT_EQ(wait_in_page(h, "document.getElementById('plans').open"), true);
    {
        OpenDialog dialog({plan});
        xdotool(h, "mousemove " + point(at("#add-plan")) + " sleep 0.2 click 1");
        ASSERT_TRUE(h.wait_until([&] { return dialog.done(); })) << "no Open dialog";
    }
    ASSERT_EQ(wait_in_page(h, "!document.getElementById('plan-stage').hidden && !document.getElementById('add-plan').disabled && "
                              "document.getElementById('plan-stage').getAttribute('aria-label')"),
              "Plan Erdgeschoss");

    // Photo 1: pressed at a quarter across and half down, dragged to the right.
    xdotool(h, "mousemove " + point(at(option(1))) + " sleep 0.2 click 1");
    auto [x, y] = at("#plan-stage", 0.25, 0.5);
    xdotool(h, "mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove " +
                   std::to_string(x + 30) + " " + std::to_string(y) + " sleep 0.1 mousemove " + std::to_string(x + 60) + " " +
                   std::to_string(y) + " sleep 0.1 mouseup 1 sleep 0.2");
    // Photo 3: from the list to the plan with Tab, Enter at the centre, one step right, turned by E.
    xdotool(h, "mousemove " + point(at(option(3))) + " sleep 0.2 click 1 sleep 0.2 key Tab sleep 0.1 key Return sleep 0.1 "
               "key Right sleep 0.1 key e sleep 0.2");
    ASSERT_TRUE(h.wait_until([&] { return h.eval("return document.querySelectorAll('#plan-marks .plan-marker').length;") == 2; },
                             10000));
    EXPECT_EQ(h.eval(positions), json::array({nullptr, nullptr, nullptr})) << "nothing before Übernehmen";
    xdotool(h, "mousemove " + point(at("#apply-plans")) + " sleep 0.2 click 1");
    ASSERT_EQ(wait_in_page(h, "!document.getElementById('plans').open"), true);
    EXPECT_EQ(h.eval(positions), json::parse(R"([["Erdgeschoss", 0.25, 0.5, 90], null, ["Erdgeschoss", 0.51, 0.5, 15]])"));
    EXPECT_EQ(h.eval("return document.querySelector('#photo-list > li .date').title;"),
              "Kein Aufnahmedatum gefunden\nAuf Plan Erdgeschoss");

    // One step: Ctrl+Z outside any field takes plan and positions back together.
    xdotool(h, "mousemove " + point(at("#heading-photos")) + " sleep 0.2 click 1 sleep 0.1 key ctrl+z sleep 0.2");
    ASSERT_EQ(wait_in_page(h, "app.state.plans.length === 0"), true);
    EXPECT_EQ(h.eval(positions), json::array({nullptr, nullptr, nullptr}));
}

}  // namespace
}  // namespace merkalo
