// The file commands in the web view users get: "PDF erstellen" and "Speichern" clicked with
// photos in the project, the save dialog answered with a path, the files checked on disk with
// outside tools; "Öffnen" reads the saved project back through the web view's file chooser.
#include <gtest/gtest.h>
#include <glib.h>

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

}  // namespace
}  // namespace merkalo
