// The file commands in the web view users get: "PDF erstellen" and "Speichern" clicked with
// photos in the project, the save dialog answered with a path, the files checked on disk with
// outside tools; "Öffnen" reads the saved project back through the web view's file chooser, and
// lets go of an open project that is unchanged since saved before it reads the new photos.
#include <gtest/gtest.h>
#include <glib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../unit/save_test_support.h"
#include "harness.h"
#include "outside_tools.h"
#include "open_dialog.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;
using test::read_file;
using test::temp_files;

using Output = test::ToolOutput;

std::string base64(const std::string& bytes) {
    char* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string s = b;
    g_free(b);
    return s;
}

// Clicks a button of the window and waits until its task has ended; yields the notification.
const char* click_script = R"JS(
  const app = await import('./app.js');
  const busy = document.getElementById('busy');
  document.getElementById(ID).click();
  await new Promise((r) => setTimeout(r, 50));
  while (app.running || busy.open || document.getElementById('confirm').open)
    await new Promise((r) => setTimeout(r, 50));
  const bar = document.getElementById('notification');
  return bar.hidden ? null : document.getElementById('notification-text').textContent;
)JS";

// Waits until a project with photos is open and its task has ended; yields the notification.
const char* opened_script = R"JS(
  const app = await import('./app.js');
  const busy = document.getElementById('busy');
  while (!app.state.photos.length || app.running || busy.open || document.getElementById('confirm').open)
    await new Promise((r) => setTimeout(r, 50));
  const bar = document.getElementById('notification');
  return bar.hidden ? null : document.getElementById('notification-text').textContent;
)JS";

std::string click(Harness& h, const std::string& id) {
    std::string script = click_script;
    script.replace(script.find("ID"), 2, "'" + id + "'");
    json r = h.eval(script, nullptr, 120000);
    return r.is_null() ? "" : r.get<std::string>();
}

// The open project in the page: fields, options, photos with a digest of their bytes.
const char* project_script = R"JS(
  const app = await import('./app.js');
  const digest = async (blob) => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', await blob.arrayBuffer())))
    .map((b) => b.toString(16).padStart(2, '0')).join('');
  const photos = [];
  for (const p of app.state.photos)
    photos.push({ type: p.blob.type, sha: await digest(p.blob), caption: p.caption, date: p.date, marks: p.marks });
  return { header: app.header(), options: app.outputOptions(), photos, dirty: app.state.dirty,
           logo: app.state.logo ? await digest(app.state.logo.blob) : null };
)JS";

class Flows : public ::testing::Test {
protected:
    void SetUp() override {
        // Photos in the three formats; the JPEG stored turned, with its orientation tag.
        struct Make {
            std::string name, type;
            std::vector<std::string> args;
        } made[] = {
            {"turned.jpg", "image/jpeg", {"-size", "300x400", "gradient:#203080-#c8c8c8", "-rotate", "-90"}},
            {"plan.png", "image/png", {"-size", "320x200", "pattern:checkerboard"}},
            {"detail.webp", "image/webp", {"-size", "200x160", "plasma:fractal", "-seed", "3"}},
        };
        json list = json::array();
        for (const auto& m : made) {
            std::vector<std::string> args = {"/usr/bin/convert"};
            args.insert(args.end(), m.args.begin(), m.args.end());
            args.push_back(dir / m.name);
            ASSERT_TRUE(test::run_tool(args).ok()) << m.name;
            list.push_back({{"name", m.name}, {"type", m.type}, {"b64", base64(read_file(dir / m.name))}});
        }
        ASSERT_TRUE(test::run_tool({"exiftool", "-q", "-q", "-overwrite_original", "-n", "-Orientation=6",
                          "-DateTimeOriginal=2024:02:29 10:11:12", dir / "turned.jpg"})
                        .ok());
        list[0]["b64"] = base64(read_file(dir / "turned.jpg"));

        // Taken in as the photo picker would, with the project data typed in.
        json r = h.eval(R"JS(
          const app = await import('./app.js');
          const photos = )JS" + list.dump() + R"JS(;
          const files = photos.map((p) => new File([Uint8Array.from(atob(p.b64), (c) => c.charCodeAt(0))], p.name, { type: p.type }));
          await app.run('Fotos hinzufügen …', () => app.addPhotos(files));
          const captions = ['Riss über der Tür', 'Grundriss – Maße', 'Feuchte Ecke'];
          app.state.photos.forEach((p, i) => (p.caption = captions[i]));
          app.state.photos[1].marks = [{ type: 'rect', color: 'red', x1: 0.1, y1: 0.2, x2: 0.6, y2: 0.7 }];
          const fields = { project: 'Sanierung Müller & Söhne', location: 'Köln-Süd', date: '2026-12-14', author: 'Jörg Weiß' };
          for (const [id, value] of Object.entries(fields)) {
            const input = document.getElementById(id);
            input.value = value;
            input.dispatchEvent(new Event('input', { bubbles: true }));
          }
          return app.state.photos.length;
        )JS");
        ASSERT_EQ(r, 3);
    }

    test::ScratchFolder dir;
    Harness h;
};

TEST_F(Flows, PdfErstellenWritesAReportThatPassesTheOutsideChecks) {
    const std::string target = dir / "Bericht.pdf";
    h.dialog().answer_path(target);
    EXPECT_EQ(click(h, "pdf"), "Datei gespeichert.");
    ASSERT_EQ(h.dialog().requests().size(), 1u);
    EXPECT_EQ(h.dialog().requests()[0].extension, "pdf");
    EXPECT_TRUE(temp_files(dir.path()).empty());

    Output check = test::run_tool({"qpdf", "--check", target});
    EXPECT_TRUE(check.ok()) << check.out << check.err;
    Output info = test::run_tool({"pdfinfo", target});
    EXPECT_TRUE(info.ok()) << info.err;
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
    Output text = test::run_tool({"pdftotext", "-raw", target, "-"});
    for (const char* s : {"Sanierung Müller & Söhne", "Köln-Süd", "Jörg Weiß", "14.12.2026", "Riss über der Tür",
                          "Grundriss – Maße", "29.02.2024"})
        EXPECT_NE(text.out.find(s), std::string::npos) << s;

    // Cancelling the dialog leaves the report where it was.
    const std::string before = read_file(target);
    h.dialog().answer_cancel();
    EXPECT_EQ(click(h, "pdf"), "Speichern abgebrochen.");
    EXPECT_EQ(read_file(target), before);
}

TEST_F(Flows, SpeichernWritesAProjectThatOeffnenReadsBack) {
    const json saved = h.eval(project_script);
    ASSERT_EQ(saved["photos"].size(), 3u);
    ASSERT_EQ(saved["dirty"], true);

    // A folder that is not there: the host's own text, and the project stays unsaved.
    h.dialog().answer_path(dir / "fehlt/Projekt.merkalobilder");
    EXPECT_EQ(click(h, "save").rfind("Zielordner nicht zugänglich: ", 0), 0u);
    EXPECT_EQ(h.eval("return (await import('./app.js')).state.dirty;"), true);
    EXPECT_TRUE(temp_files(dir.path()).empty());

    const std::string target = dir / "Projekt.merkalobilder";
    h.dialog().answer_path(target);
    EXPECT_EQ(click(h, "save"), "Datei gespeichert.");
    EXPECT_EQ(h.eval("return (await import('./app.js')).state.dirty;"), false);
    EXPECT_EQ(h.dialog().requests().at(1).extension, "merkalobilder");
    const std::string file = read_file(target);
    ASSERT_GT(file.size(), 36u);
    EXPECT_EQ(file.substr(0, 16), "MerkaloBilder/2\n");
    EXPECT_EQ(file.substr(file.size() - 16), "\nMerkaloBilder.\n");
    for (const char* name : {"turned.jpg", "plan.png", "detail.webp"})
        EXPECT_NE(file.find(read_file(dir / name)), std::string::npos) << name << " stored as taken in";

    // An empty project, then "Öffnen" with the saved file chosen in the Open dialog.
    h.eval("document.getElementById('new').click();");
    EXPECT_EQ(h.eval("return (await import('./app.js')).state.photos.length;"), 0);
    test::OpenDialog chooser({target});
    h.eval("document.getElementById('open').click();");
    ASSERT_TRUE(h.wait_until([&] { return chooser.done(); }));
    EXPECT_FALSE(chooser.multiple());
    EXPECT_TRUE(chooser.selected_under_shown_filter());
    json shown = h.eval(opened_script, nullptr, 120000);
    EXPECT_TRUE(shown.is_null()) << shown;

    json opened = h.eval(project_script);
    json expected = saved;
    expected["dirty"] = false;
    EXPECT_EQ(opened, expected);
}

// Where each photo's bytes begin and end in a saved project file, from its head and manifest.
std::vector<std::pair<size_t, size_t>> photo_parts(const std::string& file) {
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<unsigned char>(file[16 + i]);
    json manifest = json::parse(file.substr(20, length));
    size_t at = 20 + length + (manifest["logo"].is_null() ? 0 : manifest["logo"]["size"].get<size_t>());
    std::vector<std::pair<size_t, size_t>> parts;
    for (const auto& photo : manifest["photos"]) {
        size_t size = photo["size"].get<size_t>();
        parts.emplace_back(at, at + size);
        at += size;
    }
    return parts;
}

// Records, in order, the open project's replacement, the release of its thumbnails' addresses and
// every byte range read from the file FILE.
const char* order_log_script = R"JS(
  const app = await import('./app.js');
  const log = (window.openLog = []);
  const thumbs = new Set(app.state.photos.map((p) => p.url).filter(Boolean));
  app.state.subscribe((c) => { if (c.kind === 'replace') log.push(['replace', c.previous.length]); });
  const revoke = URL.revokeObjectURL;
  URL.revokeObjectURL = function (url) {
    if (thumbs.has(url)) log.push(['revoked']);
    return revoke.call(this, url);
  };
  const slice = Blob.prototype.slice;
  Blob.prototype.slice = function (...range) {
    if (this instanceof File && this.name === FILE) log.push(['read', range[0] ?? 0, range[1] ?? this.size]);
    return slice.apply(this, range);
  };
  return thumbs.size;
)JS";

// Chooses FILE in "Öffnen"'s dialog, answers "Ersetzen" if asked, and waits until the open has
// ended: a new first photo, or a notification. Yields the notification.
json open_over(Harness& h, const std::string& file) {
    h.eval(R"JS(
      window.openBefore = (await import('./app.js')).state.photos[0] ?? null;
      if (!document.getElementById('notification').hidden) document.getElementById('notification-close').click();
    )JS");
    test::OpenDialog chooser({file});
    h.eval("document.getElementById('open').click();");
    if (!h.wait_until([&] { return chooser.done(); })) throw std::runtime_error("no Open dialog");
    return h.eval(R"JS(
      const app = await import('./app.js');
      const busy = document.getElementById('busy');
      const bar = document.getElementById('notification');
      for (;;) {
        if (document.getElementById('confirm').open) document.getElementById('confirm-ok').click();
        const ended = (app.state.photos[0] ?? null) !== window.openBefore || !bar.hidden;
        if (ended && !app.running && !busy.open && !document.getElementById('confirm').open) break;
        await new Promise((r) => setTimeout(r, 50));
      }
      return bar.hidden ? null : document.getElementById('notification-text').textContent;
    )JS",
                  nullptr, 120000);
}

TEST_F(Flows, OeffnenOverASavedProjectLetsGoOfItsPhotosBeforeReadingTheNewOnes) {
    const std::string target = dir / "Projekt.merkalobilder";
    h.dialog().answer_path(target);
    ASSERT_EQ(click(h, "save"), "Datei gespeichert.");
    const json saved = h.eval(project_script);
    const auto parts = photo_parts(read_file(target));
    ASSERT_EQ(parts.size(), 3u);

    std::string script = order_log_script;
    script.replace(script.find("FILE"), 4, "'Projekt.merkalobilder'");
    ASSERT_EQ(h.eval(script), 3);
    EXPECT_TRUE(open_over(h, target).is_null());
    json log = h.eval("return window.openLog;");

    // The saved project left the window, its thumbnails released, before the first byte of any
    // photo of the file was read; the file's head and description were read before that.
    size_t replaced = log.size(), first_photo = log.size(), head = log.size(), revoked_before = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        const std::string kind = log[i][0];
        if (kind == "replace" && log[i][1] == 3 && replaced == log.size()) replaced = i;
        if (kind == "revoked" && first_photo == log.size()) ++revoked_before;
        if (kind != "read") continue;
        size_t start = log[i][1];
        if (start == 0 && head == log.size()) head = i;
        for (const auto& [from, to] : parts)
            if (start >= from && start < to && first_photo == log.size()) first_photo = i;
    }
    ASSERT_LT(first_photo, log.size()) << log;
    EXPECT_LT(head, replaced) << log;
    EXPECT_LT(replaced, first_photo) << log;
    EXPECT_EQ(revoked_before, 3u) << log;

    json opened = h.eval(project_script);
    EXPECT_EQ(opened, saved);
}

TEST_F(Flows, OeffnenThatFailsAtAPhotoClosesOnlyAProjectThatIsSaved) {
    const std::string target = dir / "Projekt.merkalobilder";
    h.dialog().answer_path(target);
    ASSERT_EQ(click(h, "save"), "Datei gespeichert.");
    // The same project with its second photo's pixel data gone: the file passes every check of
    // its head, description and size, and fails at that photo.
    std::string damaged = read_file(target);
    const auto parts = photo_parts(damaged);
    ASSERT_EQ(parts.size(), 3u);
    for (size_t i = parts[1].first + 33; i < parts[1].second; ++i) damaged[i] = 0;
    const std::string broken = dir / "Beschädigt.merkalobilder";
    test::write_file(broken, damaged);

    struct Case {
        const char* name;
        bool changed;
    } cases[] = {{"saved", false}, {"changed since saved", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.changed) h.eval("const app = await import('./app.js'); app.state.setCaption(app.state.photos[0], 'Nachgetragen');");
        const json before = h.eval(project_script);
        ASSERT_EQ(before["photos"].size(), 3u);
        json shown = open_over(h, broken);
        ASSERT_TRUE(shown.is_string());
        const std::string damage = "Bild beschädigt oder nicht lesbar.";
        json after = h.eval(project_script);
        if (c.changed) {
            // Unsaved work is never let go before the new project is whole.
            EXPECT_EQ(shown, damage);
            EXPECT_EQ(after, before);
        } else {
            EXPECT_EQ(shown, damage + " Das bisherige Projekt wurde geschlossen; es ist unverändert gespeichert.");
            EXPECT_EQ(after["photos"], json::array());
            EXPECT_EQ(after["dirty"], false);
            EXPECT_EQ(after["header"]["project"], "");
            // The project is still in its file, whole.
            EXPECT_TRUE(open_over(h, target).is_null());
            EXPECT_EQ(h.eval(project_script), before);
        }
    }
}

}  // namespace
}  // namespace merkalo
