// "Nach Aufnahmezeit sortieren" in the web view users get: photos taken in through the real Open
// dialog (which gives them by name), the button clicked with the real pointer, the order by the
// capture time of their bytes or their names, Ctrl+Z from the real keyboard, and the recovery
// copy on disk following the order both ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../unit/save_test_support.h"
#include "harness.h"
#include "open_dialog.h"
#include "outside_tools.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;
using test::OpenDialog;
using test::read_file;
using test::run_tool;
using test::xdotool;

// The photos' names in the page's order, their digests in that order, and what the user sees.
const char* listed = R"JS(
  const app = await import('./app.js');
  const digest = async (blob) => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', await blob.arrayBuffer())))
    .map((b) => b.toString(16).padStart(2, '0')).join('');
  const shas = [];
  for (const p of app.state.photos) shas.push(await digest(p.blob));
  const bar = document.getElementById('notification');
  return {
    names: app.state.photos.map((p) => p.name),
    dates: [...document.querySelectorAll('#photo-list .date-text')].map((d) => d.textContent),
    shas,
    notice: bar.hidden ? null : document.getElementById('notification-text').textContent,
    focused: document.activeElement ? document.activeElement.id : '',
    dirty: app.state.dirty,
  };
)JS";

// The digests of the photos in the recovery copy on disk, in its order; empty when there is none.
std::vector<std::string> kept_order(const std::string& data) {
    const std::string description = data + "/data/recovery/copy/description.json";
    std::vector<std::string> shas;
    if (!std::filesystem::exists(description)) return shas;
    json d = json::parse(read_file(description), nullptr, false);
    if (!d.is_object() || !d["photos"].is_array()) return shas;
    for (const auto& p : d["photos"]) shas.push_back(p.value("sha256", ""));
    return shas;
}

TEST(SortByTime, RealDialogRealClickOneStepAndTheRecoveryCopyFollows) {
    test::ScratchFolder dir;
    test::ScratchFolder data;
    // Name, capture time in the bytes ("" for none).
    const struct { const char* name; const char* date; } made[] = {
        {"IMG_0001.jpg", "2026:05:01 14:35:26"},
        {"IMG_0002.jpg", ""},
        {"IMG-20260501-WA0001.jpg", ""},
        {"signal-2026-04-30-08-00-00.png", ""},
        {"scan-20300101.jpg", "2026:05:01 09:15"},
    };
    std::vector<std::string> files;
    for (const auto& m : made) {
        const std::string path = dir / m.name;
        ASSERT_TRUE(run_tool({"/usr/bin/convert", "-size", "64x48", "xc:#336699", path}).ok()) << path;
        if (*m.date) {
            ASSERT_TRUE(run_tool({"exiftool", "-q", "-overwrite_original", std::string("-DateTimeOriginal=") + m.date, path}).ok());
        }
        files.push_back(path);
    }
    test::HarnessOptions options;
    options.data_directory = data.path();
    Harness h(options);
    gtk_window_present(h.main_window());

    OpenDialog dialog(files);
    h.eval("document.getElementById('add').click();");
    ASSERT_TRUE(h.wait_until([&] { return dialog.done(); }));
    ASSERT_EQ(test::wait_in_page(h, "app.state.photos.length === 5 && !app.running && !document.getElementById('busy').open"), true);
    const json before = h.eval(listed);
    ASSERT_EQ(before["names"].size(), 5u) << before;
    ASSERT_TRUE(h.wait_until([&] { return json(kept_order(data.path())) == before["shas"]; }, 20000));

    // The button's middle on the screen; the pointer clicks it there.
    json middle = h.eval(R"JS(
      const r = document.getElementById('sort-by-time').getBoundingClientRect();
      return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
    )JS");
    gint left = 0, top = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(h.main_view())), &left, &top);
    xdotool(h, "mousemove " + std::to_string(left + middle[0].get<int>()) + " " + std::to_string(top + middle[1].get<int>()) +
                   " sleep 0.2 click 1");
    const std::string told = "1 ohne Aufnahmezeit steht am Ende.";
    ASSERT_TRUE(h.wait_until([&] {
        json seen = h.eval(listed);
        return seen["notice"].is_string() && seen["notice"].get<std::string>().find(told) != std::string::npos;
    }, 20000)) << h.eval(listed);
    const json sorted = h.eval(listed);
    EXPECT_EQ(sorted["notice"], "4 Fotos nach Aufnahmezeit sortiert. 1 ohne Aufnahmezeit steht am Ende.");
    EXPECT_EQ(sorted["names"], json::array({"signal-2026-04-30-08-00-00.png", "IMG-20260501-WA0001.jpg",
                                            "scan-20300101.jpg", "IMG_0001.jpg", "IMG_0002.jpg"}));
    EXPECT_EQ(sorted["dates"], json::array({"Kein Datum", "Kein Datum", "01.05.2026", "01.05.2026", "Kein Datum"}));
    EXPECT_NE(sorted["names"], before["names"]) << "the dialog gave them in another order";
    EXPECT_EQ(sorted["focused"], "sort-by-time");
    EXPECT_EQ(sorted["dirty"], true);
    EXPECT_TRUE(h.wait_until([&] { return json(kept_order(data.path())) == sorted["shas"]; }, 20000))
        << json(kept_order(data.path())) << " " << sorted["shas"];

    // Ctrl+Z from the keyboard, the focus still on the button: the whole sort is one step.
    xdotool(h, "key ctrl+z");
    ASSERT_TRUE(h.wait_until([&] { return h.eval(listed)["names"] == before["names"]; }, 10000)) << h.eval(listed);
    EXPECT_TRUE(h.wait_until([&] { return json(kept_order(data.path())) == before["shas"]; }, 20000))
        << json(kept_order(data.path()));
}

}  // namespace
}  // namespace merkalo
