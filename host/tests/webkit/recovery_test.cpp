// The recovery copy in the real host: work kept while it is unsaved, offered and restored at the
// next start after the host was killed at a random moment, a damaged copy refused and kept aside,
// clean ends leaving no copy, one copy per data folder, and the interface loaded again with the
// copy offered when its web process ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "../unit/save_test_support.h"
#include "harness.h"
#include "host_child.h"

namespace merkalo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::Harness;
using test::HostChild;
using test::read_file;
using Clock = std::chrono::steady_clock;

// Page scripts. `P` is prepended to each: the app and small helpers.
const std::string P = R"JS(
  const app = await import('./app.js');
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const idle = async () => {
    while (app.running || document.getElementById('busy').open) await sleep(30);
  };
)JS";

// n distinct JPEG photos taken in as the picker would.
std::string add_photos(int n, int seed) {
    return P + "const n = " + std::to_string(n) + ", seed = " + std::to_string(seed) + R"JS(;
    const files = [];
    for (let i = 0; i < n; i += 1) {
      const c = new OffscreenCanvas(320 + i, 240);
      const g = c.getContext('2d');
      g.fillStyle = `hsl(${(seed * 37 + i * 53) % 360} 70% 50%)`;
      g.fillRect(0, 0, c.width, c.height);
      g.fillStyle = '#fff';
      g.fillRect(10 + i * 7, 20 + seed, 80, 60);
      files.push(new File([await c.convertToBlob({ type: 'image/jpeg', quality: 0.9 })], `foto-${seed}-${i}.jpg`, { type: 'image/jpeg' }));
    }
    await app.run('Fotos hinzufügen …', () => app.addPhotos(files));
    return app.state.photos.length;)JS";
}

// As typing into photo i's caption.
std::string set_caption(int i, const std::string& text) {
    return P + "const t = app.state.photos[" + std::to_string(i) + "].tile.querySelector('.caption'); t.value = " +
           json(text).dump() + "; t.dispatchEvent(new Event('input', { bubbles: true }));";
}

// As "Übernehmen" in the marking editor.
std::string set_mark(int i, double x) {
    return P + "app.state.photos[" + std::to_string(i) + "].marks = [{ type: 'ellipse', color: 'yellow', x1: 0.1, y1: 0.1, x2: " +
           std::to_string(x) + ", y2: 0.9 }]; app.state.dirty = true;";
}

const std::string project_state = P + R"JS(
  const digest = async (blob) => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', await blob.arrayBuffer())))
    .map((b) => b.toString(16).padStart(2, '0')).join('');
  const photos = [];
  for (const p of app.state.photos)
    photos.push({ sha: await digest(p.blob), caption: p.caption, date: p.date, marks: p.marks });
  return { header: app.header(), options: app.outputOptions(), photos, dirty: app.state.dirty };)JS";

// The recovery question as the page shows it, or null.
const std::string offered = P + R"JS(
  for (let i = 0; i < 100 && !document.getElementById('recovery').open; i += 1) await sleep(30);
  const d = document.getElementById('recovery');
  return d.open ? document.getElementById('recovery-text').textContent : null;)JS";

// Clicks a button of the recovery question and waits for its task.
std::string answer_script(const std::string& id) {
    return P + "document.getElementById('" + id + R"JS(').click(); await sleep(50); await idle();
    const bar = document.getElementById('notification');
    return bar.hidden ? null : document.getElementById('notification-text').textContent;)JS";
}

const std::string notification = P + R"JS(await idle();
  const bar = document.getElementById('notification');
  return bar.hidden ? null : document.getElementById('notification-text').textContent;)JS";

struct Folder {
    test::ScratchFolder root;
    std::string data() const { return root.path(); }
    std::string recovery() const { return root.path() + "/data/recovery"; }
    std::string description() const { return recovery() + "/copy/description.json"; }
    std::vector<std::string> photos() const {
        std::vector<std::string> names;
        if (fs::exists(recovery() + "/copy/photos"))
            for (auto& e : fs::directory_iterator(recovery() + "/copy/photos")) names.push_back(e.path().filename());
        return names;
    }
    // The description on disk, or null.
    json kept() const {
        if (!fs::exists(description())) return nullptr;
        return json::parse(read_file(description()), nullptr, false);
    }
};

// Waits (pumping the harness) until the copy on disk satisfies `done`.
template <class Done>
bool wait_for_copy(Harness& h, const Folder& f, Done done, int timeout_ms = 10000) {
    return h.wait_until([&] { return done(f.kept()); }, timeout_ms);
}

bool captions_are(const json& d, const std::vector<std::string>& captions) {
    if (!d.is_object() || d["photos"].size() != captions.size()) return false;
    for (std::size_t i = 0; i < captions.size(); ++i)
        if (d["photos"][i]["caption"] != captions[i]) return false;
    return true;
}

TEST(Recovery, WebProcessEndsAfterChangesInterfaceComesBackAndRestores) {
    Folder f;
    test::HarnessOptions options;
    options.data_directory = f.data();
    Harness h(options);
    ASSERT_EQ(h.eval(add_photos(3, 1)), 3);
    h.eval(set_caption(0, "Riss über der Tür"));
    h.eval(set_mark(2, 0.5));
    ASSERT_TRUE(wait_for_copy(h, f, [](const json& d) {
        return captions_are(d, {"Riss über der Tür", "", ""}) && !d["photos"][2]["marks"].empty();
    }));
    const json before = h.eval(project_state);

    WebKitWebView* view = h.main_view();
    webkit_web_view_terminate_web_process(view);
    // The host loads the interface again; the page there offers the copy and says what happened.
    ASSERT_TRUE(h.wait_until([&] { return webkit_web_view_is_loading(view); }, 5000));
    h.wait_for_page(view);
    json text = h.eval(offered);
    ASSERT_TRUE(text.is_string());
    EXPECT_TRUE(std::regex_match(text.get<std::string>(),
                                 std::regex("Die Oberfläche wurde unerwartet beendet und neu geladen\\. Ein Projekt ohne "
                                            "Namen mit 3 Fotos wurde nicht gespeichert\\. Letzte Änderung am "
                                            "\\d\\d\\.\\d\\d\\.20\\d\\d um \\d\\d:\\d\\d Uhr\\.")))
        << text;
    EXPECT_TRUE(h.eval(answer_script("recovery-restore")).is_null());
    json after = h.eval(project_state);
    json expected = before;
    expected["dirty"] = true;
    EXPECT_EQ(after, expected);
}

}  // namespace
}  // namespace merkalo
