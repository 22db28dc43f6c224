// The recovery copy in the real host: work kept while it is unsaved, plans and positions with it,
// offered and restored at the next start after the host was killed at a random moment, a damaged
// copy of any form refused and kept aside, links in the data folder never followed, a folder that
// cannot hold the copy said, clean ends leaving no copy, one copy per data folder, and the
// interface loaded again with the copy offered when its web process ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../unit/save_test_support.h"
#include "core/save_target.h"
#include "core/sha256.h"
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
    // Seed and index both go into the hue: seed 1 gives 37 for the first photo and 90 for the
    // second. The width grows by one pixel per photo too, so photos of one call differ in size.
    // The script returns the count of the whole project, not of the added photos.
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
    // dump() gives a quoted and escaped literal, so captions with quotes or line breaks are fine.
    // Setting `value` from a script fires no event, so the input event is sent by hand for the app
    // to notice the change.
    return P + "const t = app.state.photos[" + std::to_string(i) + "].tile.querySelector('.caption'); t.value = " +
           json(text).dump() + "; t.dispatchEvent(new Event('input', { bubbles: true }));";
}

// As "Übernehmen" in the marking editor.
std::string set_mark(int i, double x) {
    // Replaces the photo's whole list by one ellipse. mark_list() must build the same object,
    // since the kill test compares the two.
    return P + "app.state.setMarks(app.state.photos[" + std::to_string(i) +
           "], [{ type: 'ellipse', color: 'yellow', x1: 0.1, y1: 0.1, x2: " + json(x).dump() + ", y2: 0.9 }]);";
}

// As "Übernehmen" in the plans dialog: an image plan taken in, photo i placed on it.
std::string set_plan(int i) {
    return P + R"JS(
    const c = new OffscreenCanvas(400, 300);
    const g = c.getContext('2d');
    g.fillStyle = '#fff';
    g.fillRect(0, 0, 400, 300);
    g.strokeRect(20, 20, 360, 260);
    const file = new File([await c.convertToBlob({ type: 'image/png' })], 'Erdgeschoss.png', { type: 'image/png' });
    const plan = await app.takePlan(file, file.name, { choosePage: async () => 1 });
    app.state.setPlans([plan], new Map([[app.state.photos[)JS" + std::to_string(i) + R"JS(], { plan, x: 0.25, y: 0.75, angle: 135 }]]));
    return app.state.plans.length;)JS";
}

const std::string project_state = P + R"JS(
  const digest = async (blob) => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', await blob.arrayBuffer())))
    .map((b) => b.toString(16).padStart(2, '0')).join('');
  const photos = [];
  for (const p of app.state.photos) {
    const at = app.state.positionOf(p);
    const position = at && { plan: app.state.plans.indexOf(at.plan), x: at.x, y: at.y, angle: at.angle };
    photos.push({ sha: await digest(p.blob), caption: p.caption, date: p.date, marks: p.marks, position });
  }
  const plans = [];
  for (const p of app.state.plans) plans.push({ sha: await digest(p.blob), name: p.name, page: p.page, type: p.blob.type });
  return { header: app.header(), options: app.outputOptions(), photos, plans, dirty: app.state.dirty };)JS";

// The recovery question as the page shows it, or null.
const std::string offered = P + R"JS(
  await app.recoveryReady;
  const d = document.getElementById('recovery');
  return d.open ? document.getElementById('recovery-text').textContent : null;)JS";

// Clicks a button of the recovery question and waits for its task.
std::string answer_script(const std::string& id) {
    // The 50 ms let the click's task begin before idle() looks for it. Null means that no
    // notification is showing, which the tests expect after a successful restore.
    return P + "document.getElementById('" + id + R"JS(').click(); await sleep(50); await idle();
    const bar = document.getElementById('notification');
    return bar.hidden ? null : document.getElementById('notification-text').textContent;)JS";
}

const std::string notification = P + R"JS(await idle();
  const bar = document.getElementById('notification');
  return bar.hidden ? null : document.getElementById('notification-text').textContent;)JS";

// Paths inside one scratch data folder, as the tests look at them from outside the host. Nothing
// is cached: each call reads the disk again, so it can be polled while a host writes there.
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
        // Parsing without exceptions turns a broken text into a discarded value, which is neither
        // null nor an object. Conditions that ask for either one thus simply go on waiting.
        return json::parse(read_file(description()), nullptr, false);
    }
};

// Waits (pumping the harness) until the copy on disk satisfies `done`.
template <class Done>
bool wait_for_copy(Harness& h, const Folder& f, Done done, int timeout_ms = 10000) {
    // `done` is also called with null while no description exists, so it has to check the type
    // before it looks inside.
    return h.wait_until([&] { return done(f.kept()); }, timeout_ms);
}

bool captions_are(const json& d, const std::vector<std::string>& captions) {
    // The type check comes first because null and discarded values have no "photos" to index. A
    // different number of photos is a mismatch, not an error.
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
    ASSERT_EQ(h.eval(set_plan(1)), 1);
    ASSERT_TRUE(wait_for_copy(h, f, [](const json& d) {
        return captions_are(d, {"Riss über der Tür", "", ""}) && !d["photos"][2]["marks"].empty() &&
               d["plans"].size() == 1 && d["photos"][1]["position"].is_object();
    }));
    const json before = h.eval(project_state);
    ASSERT_EQ(before["plans"].size(), 1u);
    ASSERT_EQ(before["photos"][1]["position"], json({{"plan", 0}, {"x", 0.25}, {"y", 0.75}, {"angle", 135}}));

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

// Polls the copy on disk while a host child runs (nothing to pump here).
template <class Done>
bool copy_becomes(const Folder& f, Done done, int timeout_ms = 10000) {
    // The host is a process of its own here, so this thread may sleep between looks. The steady
    // clock keeps the limit independent of changes to the system time.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < deadline) {
        if (done(f.kept())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

json mark_list(double x) {
    // Zero stands for a photo without marks. Otherwise this is the list set_mark() sets: 0.23
    // gives one ellipse with x2 = 0.23.
    if (x == 0) return json::array();
    return json::array({{{"type", "ellipse"}, {"color", "yellow"}, {"x1", 0.1}, {"y1", 0.1}, {"x2", x}, {"y2", 0.9}}});
}

// Each run makes changes in a child host, kills it at a random moment and starts a second host on
// the same folder. The test records the state after each change with its time, then looks for the
// newest recorded state equal to the restored one. The change right after that state is the oldest
// one lost, and its age at the kill must be below the limit.
TEST(Recovery, KilledHostGivesBackTheWorkUpToTwoSecondsBeforeAtTheNextStart) {
    constexpr int runs = 20, photos = 4;
    constexpr double window_s = 3.0;        // kills fall within this time after the photos came in
    // Two seconds, and the time the last write takes: at least 0.3 s, more where the machine is
    // slow (three times the slowest answer of the host in the run), so that a loaded machine
    // does not fail a guarantee that holds at its speed.
    constexpr double interval_s = 2.0, write_s = 0.3;
    // Printing the seed lets a failing run be repeated with the same random sequence, though the
    // timing of the processes still varies.
    unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::printf("kill runs, seed %u\n", seed);
    double worst = 0;
    int offered_runs = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + ", seed " + std::to_string(seed));
        Folder f;
        struct Step {
            Clock::time_point done;
            std::vector<std::string> captions;
            std::vector<double> marks;
        };
        // steps[k] is the whole project after change k, with the time the host had answered.
        // steps[0] is the project with its photos and no captions or marks.
        std::vector<Step> steps;
        Clock::time_point killed;
        json added;
        double slowest_answer = 0;
        {
            HostChild host(f.data());
            ASSERT_EQ(host.eval(add_photos(photos, run)), photos);
            added = host.eval(project_state);
            steps.push_back({Clock::now(), std::vector<std::string>(photos), std::vector<double>(photos, 0)});
            // The kill time is drawn before the changes start, from 0 to 3000 ms after the photos
            // came in, so some kills come before the first copy is due.
            auto kill_at = steps[0].done + std::chrono::milliseconds(std::uniform_int_distribution<int>(0, window_s * 1000)(random));
            for (int k = 1; Clock::now() < kill_at; ++k) {
                Step next = steps.back();
                int i = static_cast<int>(random() % photos);
                auto asked = Clock::now();
                // Every third change is a mark, the others are captions. The step number goes into
                // the value, for example x2 = 0.23 at step 3 and "Schritt 4 – Riss" at step 4, so
                // each step leaves a state unlike those before it.
                if (k % 3 == 0) {
                    next.marks[i] = (20 + k) / 100.0;
                    host.eval(set_mark(i, next.marks[i]));
                } else {
                    next.captions[i] = "Schritt " + std::to_string(k) + " – Riss";
                    host.eval(set_caption(i, next.captions[i]));
                }
                next.done = Clock::now();
                slowest_answer = std::max(slowest_answer, std::chrono::duration<double>(next.done - asked).count());
                steps.push_back(next);
                // Up to 249 ms pass between changes, cut short at the kill time so that the kill
                // is not delayed by a pause.
                auto pause = Clock::now() + std::chrono::milliseconds(random() % 250);
                std::this_thread::sleep_until(std::min(pause, kill_at));
            }
            host.kill();
            killed = Clock::now();
        }
        auto age = [&](Clock::time_point t) { return std::chrono::duration<double>(killed - t).count(); };
        // With a slowest answer of 0.05 s the limit is 2 + 0.3 = 2.3 s; with 0.2 s it is 2 + 0.6 =
        // 2.6 s.
        const double allowed_s = interval_s + std::max(write_s, 3 * slowest_answer);

        HostChild next(f.data());
        json text = next.eval(offered);
        if (text.is_null()) {
            // Nothing kept yet is allowed only while the photos are younger than the limit.
            EXPECT_LT(age(steps[0].done), allowed_s);
            continue;
        }
        ++offered_runs;
        // The 4 is the value of `photos` written out, so the two must be changed together.
        EXPECT_NE(text.get<std::string>().find("mit 4 Fotos"), std::string::npos) << text;
        ASSERT_TRUE(next.eval(answer_script("recovery-restore")).is_null());
        json restored = next.eval(project_state);
        ASSERT_EQ(restored["photos"].size(), static_cast<std::size_t>(photos));
        EXPECT_EQ(restored["dirty"], true);
        // The newest state the copy held: every change older than the limit is in it.
        int held = -1;
        // Searches from the newest step back and stops at the first match. Image bytes and dates
        // are compared with `added`, since the steps change only captions and marks.
        for (int k = static_cast<int>(steps.size()) - 1; k >= 0 && held < 0; --k) {
            bool same = true;
            for (int i = 0; i < photos; ++i) {
                same = same && restored["photos"][i]["caption"] == steps[k].captions[i] &&
                       restored["photos"][i]["marks"] == mark_list(steps[k].marks[i]) &&
                       restored["photos"][i]["sha"] == added["photos"][i]["sha"] &&
                       restored["photos"][i]["date"] == added["photos"][i]["date"];
            }
            if (same) held = k;
        }
        // A copy that mixed two states would match no step and leave -1, so this also checks that
        // the copy is one consistent state.
        ASSERT_GE(held, 0) << restored.dump();
        // If 8 steps were recorded and step 5 came back, step 6 is the oldest change lost. Step 7
        // is younger, so checking step 6 is enough. When the last step came back, nothing was
        // lost.
        if (held + 1 < static_cast<int>(steps.size())) {
            double lost = age(steps[held + 1].done);
            worst = std::max(worst, lost);
            EXPECT_LT(lost, allowed_s) << "a change " << lost << " s before the kill is missing";
        }
    }
    std::printf("copies offered in %d of %d runs; oldest change missing: %.3f s before the kill\n", offered_runs, runs,
                worst);
}

TEST(Recovery, DamagedCopyIsRefusedAndKeptAside) {
    Folder f;
    {
        HostChild host(f.data());
        ASSERT_EQ(host.eval(add_photos(2, 7)), 2);
        host.eval(set_caption(1, "Feuchte Ecke"));
        // The kill waits for this state on disk, so the damage done below is the only thing wrong
        // with the copy.
        ASSERT_TRUE(copy_becomes(f, [](const json& d) { return captions_are(d, {"", "Feuchte Ecke"}); }));
        host.kill();
    }
    const std::string whole = read_file(f.description());
    // Half of a JSON object lacks its closing brace, so the text cannot be parsed.
    const std::string cut = whole.substr(0, whole.size() / 2);
    test::write_file(f.description(), cut, 0600);

    HostChild next(f.data());
    EXPECT_TRUE(next.eval(offered).is_null());
    EXPECT_EQ(next.eval(notification),
              "Das nicht gespeicherte Projekt lässt sich nicht wiederherstellen: Die Kopie ist beschädigt oder "
              "unvollständig. Sie wurde aufbewahrt, nicht gelöscht.");
    EXPECT_EQ(next.eval(project_state)["photos"].size(), 0u);
    std::vector<fs::path> aside;
    for (auto& e : fs::directory_iterator(f.recovery()))
        if (e.path().filename().string().starts_with("set-aside-")) aside.push_back(e.path());
    // Exactly one folder was set aside. It must hold the cut description byte for byte and both
    // photos, so that nothing of the user's work is dropped with the refusal.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_file(aside[0] / "description.json"), cut);
    EXPECT_EQ(std::distance(fs::directory_iterator(aside[0] / "photos"), fs::directory_iterator()), 2);
    // The usual place is free again, and the refused copy is found only in the folder set aside.
    EXPECT_FALSE(fs::exists(f.description()));
}

TEST(Recovery, CleanSaveLeavesNothingToOffer) {
    Folder f;
    {
        HostChild host(f.data());
        ASSERT_EQ(host.eval(add_photos(2, 3)), 2);
        // The copy has to exist before saving; otherwise its absence afterwards would not show
        // that saving removed it.
        ASSERT_TRUE(copy_becomes(f, [](const json& d) { return d.is_object(); }));
        host.answer_path(f.data() + "/Projekt.merkalobilder");
        EXPECT_EQ(host.eval(P + R"JS(document.getElementById('save').click(); await sleep(50); await idle();
          return document.getElementById('notification-text').textContent;)JS"),
                  "Datei gespeichert.");
        // Polled, because the copy need not be gone at the moment the notification appears.
        EXPECT_TRUE(copy_becomes(f, [](const json& d) { return d.is_null(); }));
        // Killed rather than closed, so the removal is the work of saving and not of an orderly
        // end.
        host.kill();
    }
    HostChild next(f.data());
    EXPECT_TRUE(next.eval(offered).is_null());
    EXPECT_TRUE(f.photos().empty());
}

// The first host keeps the folder's copy while it runs. The second must report that it keeps none,
// leave the first one's files alone and offer nothing, and the third, started after both have
// ended, must find the first one's work.
TEST(Recovery, TwoInstancesNeverShareACopy) {
    Folder f;
    HostChild first(f.data());
    ASSERT_EQ(first.eval(add_photos(2, 11)), 2);
    first.eval(set_caption(0, "erste Sitzung"));
    ASSERT_TRUE(copy_becomes(f, [](const json& d) { return captions_are(d, {"erste Sitzung", ""}); }));
    const std::string kept = read_file(f.description());
    {
        HostChild second(f.data());
        EXPECT_EQ(second.eval(P + "return await merkaloHost.invoke('recovery_status', {});"),
                  json({{"kept", false}, {"found", false}}));
        EXPECT_TRUE(second.eval(offered).is_null());
        ASSERT_EQ(second.eval(add_photos(3, 12)), 3);
        second.eval(set_caption(2, "zweite Sitzung"));
        // Longer than the two seconds within which a host that keeps a copy writes its changes, so
        // a write by the second host would show in the two checks below.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        EXPECT_EQ(read_file(f.description()), kept);
        EXPECT_EQ(f.photos().size(), 2u);
        second.kill();
    }
    // The first host has to end before the third starts, or the third would be turned away as the
    // second was.
    first.kill();
    HostChild third(f.data());
    json text = third.eval(offered);
    ASSERT_TRUE(text.is_string());
    // Two photos mean the first host's copy; the second had three.
    EXPECT_NE(text.get<std::string>().find("mit 2 Fotos"), std::string::npos) << text;
}

TEST(Recovery, NeuAndClosingWithoutSavingRemoveTheCopy) {
    Folder f;
    test::HarnessOptions options;
    options.data_directory = f.data();
    Harness h(options);
    // Waits up to 100 × 30 ms, about 3 s, for the question to open and then confirms it. It serves
    // both "Neu" and closing the window, since each asks through the same dialog.
    const std::string confirm = P + R"JS(for (let i = 0; i < 100 && !document.getElementById('confirm').open; i += 1) await sleep(30);
      document.getElementById('confirm-ok').click();)JS";
    ASSERT_EQ(h.eval(add_photos(2, 5)), 2);
    ASSERT_TRUE(wait_for_copy(h, f, [](const json& d) { return d.is_object(); }));
    h.eval("document.getElementById('new').click();");
    h.eval(confirm);
    EXPECT_TRUE(wait_for_copy(h, f, [](const json& d) { return d.is_null(); }));
    // Waited for separately, as the description and the photo files need not vanish at the same
    // moment.
    EXPECT_TRUE(h.wait_until([&] { return f.photos().empty(); }));

    // A count of 1 also shows that "Neu" emptied the project, since the script returns all its
    // photos.
    ASSERT_EQ(h.eval(add_photos(1, 6)), 1);
    ASSERT_TRUE(wait_for_copy(h, f, [](const json& d) { return d.is_object(); }));
    h.request_close();
    h.eval(confirm);
    // Once the window is gone the copy must be gone too, so the checks below look at the disk
    // once, without waiting.
    ASSERT_TRUE(h.wait_until([&] { return !h.main_window(); }));
    EXPECT_FALSE(fs::exists(f.description()));
    EXPECT_TRUE(f.photos().empty());
}

// ---- damaged copies, links and folders that cannot hold a copy ----

const std::string kDamaged =
    "Das nicht gespeicherte Projekt lässt sich nicht wiederherstellen: Die Kopie ist beschädigt oder "
    "unvollständig. Sie wurde aufbewahrt, nicht gelöscht.";
const std::string kCannotKeep = "Die Wiederherstellungskopie kann nicht angelegt werden: ";

// The notification once the start has decided about the recovery copy.
const std::string told_at_start = P + R"JS(
  await app.recoveryReady;
  await idle();
  const bar = document.getElementById('notification');
  return bar.hidden ? null : document.getElementById('notification-text').textContent;)JS";

// As typing the project's name.
const std::string type_project_name = P + R"JS(
  const field = document.getElementById('project');
  field.value = 'Wohnhaus Bergstraße';
  field.dispatchEvent(new Event('input', { bubbles: true }));)JS";

// A copy as a killed host leaves it: two photos, the second captioned.
void leave_copy(const Folder& f, int seed) {
    HostChild host(f.data());
    ASSERT_EQ(host.eval(add_photos(2, seed)), 2);
    host.eval(set_caption(1, "Feuchte Ecke"));
    ASSERT_TRUE(copy_becomes(f, [](const json& d) { return captions_are(d, {"", "Feuchte Ecke"}); }));
    host.kill();
}

std::string sha256_hex(const std::string& bytes) {
    Sha256 hash;
    hash.update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return hash.hex();
}

// Everything at and below `path`, links not followed: each entry's kind with its bytes' digest
// or its target.
std::map<std::string, std::string> tree_of(const fs::path& path) {
    std::map<std::string, std::string> tree;
    auto describe = [&](const fs::path& p, const std::string& name) {
        auto st = fs::symlink_status(p);
        if (fs::is_symlink(st)) tree[name] = "link to " + fs::read_symlink(p).string();
        else if (fs::is_regular_file(st)) tree[name] = "file " + sha256_hex(read_file(p));
        else if (fs::is_directory(st)) tree[name] = "folder";
        else if (fs::is_fifo(st)) tree[name] = "fifo";
        else if (fs::exists(st)) tree[name] = "other";
    };
    describe(path, ".");
    if (fs::is_directory(fs::symlink_status(path)))
        for (auto& e : fs::recursive_directory_iterator(path)) describe(e.path(), fs::relative(e.path(), path));
    return tree;
}

std::vector<fs::path> set_aside(const Folder& f) {
    std::vector<fs::path> aside;
    if (fs::is_directory(fs::symlink_status(f.recovery())))
        for (auto& e : fs::directory_iterator(f.recovery()))
            if (e.path().filename().string().starts_with("set-aside-")) aside.push_back(e.path());
    return aside;
}

// Replaces the entry with a FIFO.
void make_fifo(const std::string& path) {
    fs::remove_all(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
}

// A copy may be found in any form: each is refused without asking, kept whole as
// set-aside-<time> (a copy that is no folder inside it, as `copy`), nothing it holds or points to
// changed, and the next change writes a new copy.
TEST(Recovery, ACopyDamagedInAnyFormIsKeptWholeAndANewCopyIsWritten) {
    struct Case {
        const char* what;
        void (*damage)(const Folder& f, const std::string& elsewhere);
        bool told;  // the start says that the copy could not be restored
    } cases[] = {
        {"description a link",
         [](const Folder& f, const std::string& elsewhere) {
             fs::rename(f.description(), elsewhere + "/description.json");
             fs::create_symlink(elsewhere + "/description.json", f.description());
         },
         true},
        {"description a folder",
         [](const Folder& f, const std::string&) {
             fs::remove(f.description());
             fs::create_directory(f.description());
         },
         true},
        {"description a FIFO", [](const Folder& f, const std::string&) { make_fifo(f.description()); }, true},
        {"description missing", [](const Folder& f, const std::string&) { fs::remove(f.description()); }, false},
        {"copy a link",
         [](const Folder& f, const std::string& elsewhere) {
             fs::rename(f.recovery() + "/copy", elsewhere + "/copy");
             fs::create_directory_symlink(elsewhere + "/copy", f.recovery() + "/copy");
         },
         true},
        {"copy a file",
         [](const Folder& f, const std::string& elsewhere) {
             fs::rename(f.recovery() + "/copy", elsewhere + "/copy");
             test::write_file(f.recovery() + "/copy", "kein Ordner", 0600);
         },
         true},
        {"photos a link",
         [](const Folder& f, const std::string& elsewhere) {
             fs::rename(f.recovery() + "/copy/photos", elsewhere + "/photos");
             fs::create_directory_symlink(elsewhere + "/photos", f.recovery() + "/copy/photos");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        const std::string elsewhere = f.data() + "/elsewhere";
        fs::create_directory(elsewhere);
        ASSERT_NO_FATAL_FAILURE(leave_copy(f, 7));
        c.damage(f, elsewhere);
        const std::string copy = f.recovery() + "/copy";
        const bool copy_is_folder = fs::is_directory(fs::symlink_status(copy));
        const auto damaged = tree_of(copy);
        const auto outside = tree_of(elsewhere);

        HostChild next(f.data());
        EXPECT_TRUE(next.eval(offered).is_null());
        EXPECT_EQ(next.eval(told_at_start), c.told ? json(kDamaged) : json(nullptr));
        EXPECT_EQ(next.eval(project_state)["photos"].size(), 0u);
        auto aside = set_aside(f);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(tree_of(copy_is_folder ? aside[0] : aside[0] / "copy"), damaged);
        EXPECT_EQ(tree_of(elsewhere), outside);

        ASSERT_EQ(next.eval(add_photos(1, 8)), 1);
        next.eval(set_caption(0, "neu"));
        EXPECT_TRUE(copy_becomes(f, [](const json& d) { return captions_are(d, {"neu"}); }));
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(copy)));
        // Nothing says that the copy cannot be written.
        EXPECT_TRUE(next.eval(notification).is_null());
        EXPECT_EQ(tree_of(copy_is_folder ? aside[0] : aside[0] / "copy"), damaged);
        EXPECT_EQ(tree_of(elsewhere), outside);
    }
}

// A FIFO among the photos is no photo: the copy is refused before the question, and a FIFO
// that appears while the question waits ends "Wiederherstellen" with the message, not a hang.
TEST(Recovery, AFifoAmongThePhotosNeverHangsTheRestore) {
    for (bool at_start : {true, false}) {
        SCOPED_TRACE(at_start ? "FIFO at start" : "FIFO while the question waits");
        Folder f;
        ASSERT_NO_FATAL_FAILURE(leave_copy(f, 9));
        const std::string photo = f.recovery() + "/copy/photos/" + f.photos().front();
        if (at_start) {
            ASSERT_NO_FATAL_FAILURE(make_fifo(photo));
        }

        HostChild next(f.data());
        json question = next.eval(offered);
        if (at_start) {
            EXPECT_TRUE(question.is_null());
            EXPECT_EQ(next.eval(told_at_start), kDamaged);
        } else {
            ASSERT_TRUE(question.is_string());
            ASSERT_NO_FATAL_FAILURE(make_fifo(photo));
            EXPECT_EQ(next.eval(answer_script("recovery-restore")), kDamaged);
        }
        EXPECT_EQ(next.eval(project_state)["photos"].size(), 0u);
        auto aside = set_aside(f);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(aside[0] / "photos" / fs::path(photo).filename())));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(aside[0] / "description.json")));
        // Every later start finds nothing to offer.
        next.kill();
        HostChild third(f.data());
        EXPECT_TRUE(third.eval(offered).is_null());
        EXPECT_TRUE(third.eval(told_at_start).is_null());
    }
}

// recovery/, copy/ or copy/photos as a link to a user's folder: nothing there is created,
// changed or deleted through a whole session, not even files named as the store names its own.
TEST(Recovery, LinksInTheDataFolderAreNeverFollowed) {
    struct Case {
        const char* what;
        std::string link;  // below the data folder
        json told;
    } cases[] = {
        {"recovery a link", "data/recovery", kCannotKeep + "„recovery“ im Datenordner ist kein Ordner."},
        {"copy a link", "data/recovery/copy", kDamaged},
        {"photos a link", "data/recovery/copy/photos", nullptr},
    };
    const std::string foreign = "fremdes Foto", foreign_too = "noch ein fremdes Foto";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        const std::string elsewhere = f.data() + "/elsewhere";
        fs::create_directories(elsewhere + "/photos");
        test::write_file(elsewhere + "/.merkalobilder-1-2.tmp", "halb gesichert", 0600);
        test::write_file(elsewhere + "/" + sha256_hex(foreign), foreign, 0600);
        test::write_file(elsewhere + "/photos/.merkalobilder-3-4.tmp", "auch halb", 0600);
        test::write_file(elsewhere + "/photos/" + sha256_hex(foreign_too), foreign_too, 0600);
        const std::string link = f.data() + "/" + c.link;
        fs::create_directories(fs::path(link).parent_path());
        fs::create_directory_symlink(elsewhere, link);
        const auto outside = tree_of(elsewhere);

        {
            HostChild host(f.data());
            EXPECT_EQ(host.eval(told_at_start), c.told);
            ASSERT_EQ(host.eval(add_photos(2, 13)), 2);
            host.eval(set_caption(0, "Sitzung"));
            if (c.link != "data/recovery") {
                ASSERT_TRUE(copy_becomes(f, [](const json& d) { return captions_are(d, {"Sitzung", ""}); }));
                EXPECT_EQ(f.photos().size(), 2u);
            }
            EXPECT_EQ(tree_of(elsewhere), outside);
            // "Neu": the copy is discarded, its photos deleted.
            host.eval("document.getElementById('new').click();");
            host.eval(P + R"JS(while (!document.getElementById('confirm').open) await sleep(30);
              document.getElementById('confirm-ok').click(); await idle();)JS");
            if (c.link != "data/recovery") {
                EXPECT_TRUE(copy_becomes(f, [](const json& d) { return d.is_null(); }));
                // The description goes first, then the photos it named.
                EXPECT_TRUE(copy_becomes(f, [&](const json&) { return f.photos().empty(); }));
            }
            EXPECT_EQ(tree_of(elsewhere), outside);
            host.kill();
        }
        HostChild next(f.data());
        EXPECT_TRUE(next.eval(offered).is_null());
        EXPECT_EQ(tree_of(elsewhere), outside);
        // The link itself is still there, where it was or set aside.
        std::vector<std::string> links;
        for (auto& e : fs::recursive_directory_iterator(f.data() + "/data"))
            if (e.is_symlink()) links.push_back(fs::read_symlink(e.path()));
        EXPECT_EQ(links, std::vector<std::string>{elsewhere});
    }
}

// Mounts for the cases below; where this process may not mount, error() says why.
class TestMount {
public:
    // A tmpfs on `folder` with these options (size, nr_inodes).
    TestMount(const std::string& folder, const std::string& options) : folder_(folder) {
        if (::mount("merkalo-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, (options + ",mode=0700").c_str()) != 0)
            error_ = errno;
    }
    // The tmpfs with other options.
    bool remount(const std::string& options) {
        return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    // `folder` read-only: bound over itself and remounted so.
    explicit TestMount(const std::string& folder) : folder_(folder) {
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            error_ = errno;
            return;
        }
        if (::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) error_ = errno;
    }
    ~TestMount() { ::umount2(folder_.c_str(), MNT_DETACH); }
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;
    std::string error() const {
        return error_ == 0 ? "" : std::string("this test cannot mount here (") + std::strerror(error_) + ")";
    }

private:
    std::string folder_;
    int error_ = 0;
};

// A recovery folder that cannot hold the copy is said at start, in a notification that stays
// while the work goes on.
TEST(Recovery, AFolderThatCannotHoldTheCopyIsSaidAtStart) {
    struct Case {
        const char* what;
        // Prepares recovery/ (below an existing data folder); "" or why the case cannot run here.
        std::string (*prepare)(const std::string& recovery, std::unique_ptr<TestMount>& mount);
        std::string reason;
    } cases[] = {
        {"a file",
         [](const std::string& recovery, std::unique_ptr<TestMount>&) {
             test::write_file(recovery, "kein Ordner", 0600);
             return std::string();
         },
         "„recovery“ im Datenordner ist kein Ordner."},
        {"owned by another user",
         [](const std::string& recovery, std::unique_ptr<TestMount>&) {
             fs::create_directory(recovery);
             if (::chown(recovery.c_str(), 65534, 65534) != 0)
                 return std::string("this test may not give a folder away (") + std::strerror(errno) + ")";
             return std::string();
         },
         "„recovery“ im Datenordner gehört einem anderen Benutzer."},
        {"on a read-only file system",
         [](const std::string& recovery, std::unique_ptr<TestMount>& mount) {
             fs::create_directory(recovery);
             mount = std::make_unique<TestMount>(recovery);
             return mount->error();
         },
         os_error_text(EROFS)},
        {"unreadable",
         [](const std::string& recovery, std::unique_ptr<TestMount>&) {
             fs::create_directory(recovery);
             ::chmod(recovery.c_str(), 0);
             return ::geteuid() == 0 ? std::string("permissions do not bind root") : std::string();
         },
         os_error_text(EACCES)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        fs::create_directories(f.data() + "/data");
        std::unique_ptr<TestMount> mount;
        if (std::string skipped = c.prepare(f.recovery(), mount); !skipped.empty()) {
            std::printf("[recovery] folder %s: skipped, %s\n", c.what, skipped.c_str());
            continue;
        }
        const auto before = tree_of(f.recovery());
        HostChild host(f.data());
        EXPECT_EQ(host.eval(told_at_start), kCannotKeep + c.reason);
        ASSERT_EQ(host.eval(add_photos(2, 17)), 2);
        host.eval(set_caption(0, "ungesichert"));
        EXPECT_EQ(host.eval(notification), kCannotKeep + c.reason);
        host.kill();
        EXPECT_EQ(tree_of(f.recovery()), before);
        ::chmod(f.recovery().c_str(), 0700);
    }
}

// A copy that cannot be written is said at the first change, also when its folders could not be
// made at start (said then too); once there is room, the copy is written.
TEST(Recovery, AFirstChangeThatCannotBeKeptIsSaid) {
    const std::string why = kCannotKeep + os_error_text(ENOSPC);
    for (bool at_start : {false, true}) {
        SCOPED_TRACE(at_start ? "no room for the copy's folders at start" : "the disk full after the start");
        Folder f;
        fs::create_directories(f.recovery());
        // At start: room for the lock alone (the folder itself takes one entry).
        TestMount small(f.recovery(), at_start ? "size=1m,nr_inodes=2" : "size=1m");
        if (!small.error().empty()) GTEST_SKIP() << small.error();
        HostChild host(f.data());
        const std::string filler = f.recovery() + "/filler";
        if (at_start) {
            EXPECT_EQ(host.eval(told_at_start), why);
            host.eval("document.getElementById('notification-close').click();");
        } else {
            EXPECT_TRUE(host.eval(told_at_start).is_null());
            int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
            std::string block(65536, 'x');
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            ASSERT_EQ(errno, ENOSPC);
            ::close(fd);
        }
        host.eval(type_project_name);
        EXPECT_EQ(host.eval(P + R"JS(
          const text = document.getElementById('notification-text');
          while (text.textContent === '') await sleep(30);
          return text.textContent;)JS"), why);
        if (at_start) {
            ASSERT_TRUE(small.remount("nr_inodes=100"));
        } else {
            fs::remove(filler);
        }
        EXPECT_TRUE(copy_becomes(f, [](const json& d) { return d.is_object() && d["photos"].empty(); }, 60000));
    }
}

}  // namespace
}  // namespace merkalo
