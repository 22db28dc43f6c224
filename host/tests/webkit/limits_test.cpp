// Intake and opening at the limits in the web view users get: a project of 2 GiB opened through
// the Open dialog, 500 photos with captions full of tab, CR and LF, a project file
// cut short while it opens, a photo deleted between the choice and its reading, logos that are an
// SVG or a PNG bomb. Each works or shows its message, and the open project stays as it was.
// The large files are one small PNG padded by a private chunk of zeros, written sparse.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

constexpr uint64_t MiB = 1048576;
constexpr uint64_t GiB = 1024 * MiB;

uint32_t crc_update(uint32_t crc, const unsigned char* p, size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

using Pieces = std::vector<std::pair<uint64_t, std::string>>;

// `small` (a PNG whose IHDR ends at byte 33) with a private chunk of `size` − its size − 12
// zeros behind the IHDR; the zeros are not among the pieces.
Pieces padded_png(const std::string& small, uint64_t size) {
    const uint64_t length = size - small.size() - 12;
    const unsigned char name[] = {'p', 'r', 'V', 't'};
    uint32_t crc = crc_update(0, name, 4);
    std::vector<unsigned char> zeros(MiB);
    for (uint64_t left = length; left > 0;) {
        size_t n = left < MiB ? size_t(left) : size_t(MiB);
        crc = crc_update(crc, zeros.data(), n);
        left -= n;
    }
    return {{0, small.substr(0, 33) + be32(uint32_t(length)) + "prVt"}, {33 + 8 + length, be32(crc) + small.substr(33)}};
}

void write_sparse(const std::string& path, const Pieces& pieces, uint64_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
    for (const auto& [at, bytes] : pieces) ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), off_t(at)), ssize_t(bytes.size()));
    ::close(fd);
}

// A version 2 project file, written as the program writes it, with `small` padded to each size.
void write_project(const std::string& path, const std::string& small, const std::vector<uint64_t>& sizes,
                   const std::string& caption = "") {
    nlohmann::ordered_json manifest = {{"format", "MerkaloBilder"}, {"version", 2}, {"project", "Grenzfall"},
                                       {"location", ""}, {"date", ""}, {"author", ""}, {"logo", nullptr},
                                       {"perPage", 4}, {"quality", "standard"}, {"photos", json::array()}};
    for (uint64_t size : sizes)
        manifest["photos"].push_back(nlohmann::ordered_json{
            {"type", "image/png"}, {"size", size}, {"caption", caption}, {"date", ""}, {"marks", json::array()}});
    const std::string body = manifest.dump();
    const uint32_t n = uint32_t(body.size());
    Pieces pieces = {{0, std::string("MerkaloBilder/2\n") + std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + body}};
    uint64_t at = 20 + body.size();
    Pieces padded;
    for (uint64_t size : sizes) {
        if (size == small.size()) {
            pieces.push_back({at, small});
        } else {
            if (padded.empty()) padded = padded_png(small, size);
            for (const auto& [offset, bytes] : padded) pieces.push_back({at + offset, bytes});
        }
        at += size;
    }
    pieces.push_back({at, "\nMerkaloBilder.\n"});
    write_sparse(path, pieces, at + 16);
}

// Waits until the task that a click or a choice started has ended; yields the notification
// ("" for none). A task counts as started once it runs or has already shown its outcome.
std::string finish(Harness& h, int timeout_ms = 300000) {
    const char* started = R"JS(
      const app = await import('./app.js');
      return app.running || document.getElementById('busy').open || !document.getElementById('notification').hidden;
    )JS";
    h.wait_until([&] { return h.eval(started) == true; }, 10000);
    json r = h.eval(R"JS(
      const app = await import('./app.js');
      const busy = document.getElementById('busy');
      while (app.running || busy.open || document.getElementById('confirm').open)
        await new Promise((r) => setTimeout(r, 50));
      const bar = document.getElementById('notification');
      return bar.hidden ? null : document.getElementById('notification-text').textContent;
    )JS",
                    nullptr, timeout_ms);
    return r.is_null() ? "" : r.get<std::string>();
}

// Clicks a button of the window; yields the notification its task ends with.
std::string click(Harness& h, const std::string& id) {
    h.eval("(await import('./app.js')).dismiss(); document.getElementById('" + id + "').click();");
    return finish(h);
}

// Opens `file` with "Öffnen" through the Open dialog; yields the notification.
std::string open_project(Harness& h, const std::string& file) {
    OpenDialog chooser({file});
    h.eval("(await import('./app.js')).dismiss(); document.getElementById('open').click();");
    EXPECT_TRUE(h.wait_until([&] { return chooser.done(); }));
    return finish(h);
}

const char* project_script = R"JS(
  const app = await import('./app.js');
  return { photos: app.state.photos.length, bytes: app.state.photos.reduce((n, p) => n + p.blob.size, 0),
           tiles: document.querySelectorAll('#photo-list > li').length, project: app.header().project,
           captions: [...new Set(app.state.photos.map((p) => p.caption))], logo: app.state.logo ? app.state.logo.blob.size : null };
)JS";

// Takes `b64` bytes named `name` in as a logo, as the logo picker does; yields the notification.
std::string choose_logo(Harness& h, const std::string& name, const std::string& b64) {
    json r = h.eval(R"JS(
      const app = await import('./app.js');
      app.dismiss();
      const bytes = Uint8Array.from(atob(')JS" + b64 + R"JS('), (c) => c.charCodeAt(0));
      await app.chooseLogo(new File([bytes], ')JS" + name + R"JS('), app.remember);
      const bar = document.getElementById('notification');
      return bar.hidden ? null : document.getElementById('notification-text').textContent;
    )JS");
    return r.is_null() ? "" : r.get<std::string>();
}

std::string base64(const std::string& bytes) {
    char* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string s = b;
    g_free(b);
    return s;
}

class Limits : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new test::ScratchFolder;
        ASSERT_TRUE(test::run_tool({"/usr/bin/convert", "-size", "24x16", "xc:#285aa0", "-strip", *dir / "small.png"}).ok());
        small = read_file(*dir / "small.png");
        ASSERT_EQ(small.substr(12, 4), "IHDR");
        write_project(*dir / "2gib.merkalobilder", small, std::vector<uint64_t>(64, 32 * MiB));
        h = new Harness;
    }
    static void TearDownTestSuite() {
        delete h;
        delete dir;
    }
    static inline test::ScratchFolder* dir = nullptr;
    static inline Harness* h = nullptr;
    static inline std::string small;
};

// Figures of the large cases, seen on the machine that runs the tests.
void report(const char* what, std::chrono::steady_clock::time_point since) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
    std::printf("[ figures  ] %s: %lld ms\n", what, static_cast<long long>(ms));
}

TEST_F(Limits, AProjectOf2GiBOpensAndNothingMoreFits) {
    auto t = std::chrono::steady_clock::now();
    EXPECT_EQ(open_project(*h, *dir / "2gib.merkalobilder"), "");
    report("2 GiB project opened", t);
    const json open = h->eval(project_script);
    EXPECT_EQ(open["photos"], 64);
    EXPECT_EQ(open["bytes"], 2 * GiB);
    EXPECT_EQ(open["tiles"], 64);

    // Nothing more fits: neither one photo more, nor a larger project, and nothing changes.
    const std::string b64 = base64(small);
    json added = h->eval(R"JS(
      const app = await import('./app.js');
      const file = new File([Uint8Array.from(atob(')JS" + b64 + R"JS('), (c) => c.charCodeAt(0))], 'foto.png');
      await app.run('Fotos hinzufügen …', () => app.addPhotos([file]));
      return document.getElementById('notification-text').textContent;
    )JS");
    EXPECT_EQ(added, "0 von 1 übernommen. foto.png: Das Projekt darf bis zu 2 GiB Bilddaten enthalten.");
    std::vector<uint64_t> more(64, 32 * MiB);
    more.push_back(small.size());
    write_project(*dir / "zu-gross.merkalobilder", small, more);
    EXPECT_EQ(open_project(*h, *dir / "zu-gross.merkalobilder"), "Die Bilddaten des Projekts überschreiten 2 GiB.");
    EXPECT_EQ(h->eval(project_script), open);

    std::filesystem::remove(*dir / "zu-gross.merkalobilder");
}

TEST_F(Limits, AProjectFileCutShortWhileItOpensIsRefusedAndTheOpenProjectStays) {
    // Unsaved work, which stays whole until the new project has been read completely (a saved
    // one would be closed before the photos are read).
    h->eval("(await import('./app.js')).state.setField('project', 'Entwurf');");
    const json before = h->eval(project_script);
    ASSERT_EQ(before["project"], "Entwurf");
    const std::string file = *dir / "wechsel.merkalobilder";
    write_project(file, small, std::vector<uint64_t>(12, 32 * MiB));
    OpenDialog chooser({file});
    h->eval("(await import('./app.js')).dismiss(); document.getElementById('open').click();");
    ASSERT_TRUE(h->wait_until([&] { return chooser.done(); }));
    ASSERT_TRUE(h->wait_until([&] { return h->eval("return document.getElementById('confirm').open;") == true; }));
    h->eval("document.getElementById('confirm-ok').click();");
    // Cut short once the first photos have been read.
    ASSERT_TRUE(h->wait_until([&] { return h->eval("return Number(document.getElementById('busy-bar').value);").get<double>() >= 2; }, 120000));
    ASSERT_EQ(::truncate(file.c_str(), off_t(200 * MiB)), 0);
    EXPECT_EQ(finish(*h), "Die Projektdatei lässt sich nicht mehr lesen.");
    EXPECT_EQ(h->eval(project_script), before);
    h->eval("(await import('./app.js')).state.undo();");
    std::filesystem::remove(file);
}

TEST_F(Limits, FiveHundredPhotosWithFullCaptionsOpenAndSaveUnchanged) {
    // 180 characters with tab, CR LF, CR and LF.
    const std::string caption = "Zeile\teins\r\nzwei\rdrei\n" + std::string(158, 'x');
    const std::string file = *dir / "500.merkalobilder";
    write_project(file, small, std::vector<uint64_t>(500, small.size()), caption);
    auto t = std::chrono::steady_clock::now();
    EXPECT_EQ(open_project(*h, file), "");
    report("500 photos opened", t);
    const json open = h->eval(project_script);
    EXPECT_EQ(open["photos"], 500);
    EXPECT_EQ(open["tiles"], 500);
    EXPECT_EQ(open["captions"], json::array({caption}));

    json added = h->eval(R"JS(
      const app = await import('./app.js');
      const file = new File([await app.state.photos[0].blob.arrayBuffer()], 'foto.png');
      await app.run('Fotos hinzufügen …', () => app.addPhotos([file]));
      return document.getElementById('notification-text').textContent;
    )JS");
    EXPECT_EQ(added, "0 von 1 übernommen. foto.png: Höchstens 500 Fotos pro Projekt.");

    const std::string target = *dir / "500-gespeichert.merkalobilder";
    h->dialog().answer_path(target);
    EXPECT_EQ(click(*h, "save-as"), "Datei gespeichert.");
    EXPECT_EQ(read_file(target), read_file(file));
}

TEST_F(Limits, APhotoDeletedBetweenTheChoiceAndItsReadingIsSkippedWithItsMessage) {
    h->eval("(await import('./app.js')).newProject();");
    const std::string folder = *dir / "auswahl";
    std::filesystem::create_directory(folder);
    for (const char* name : {"a.png", "b.png", "c.png"}) test::write_file(folder + "/" + name, small);
    // The choice in a picker of the page's own, so that nothing is read yet.
    h->eval(R"JS(
      const input = document.createElement('input');
      input.type = 'file';
      input.multiple = true;
      input.id = 'held';
      document.body.append(input);
    )JS");
    OpenDialog chooser({folder + "/a.png", folder + "/b.png", folder + "/c.png"});
    h->eval("document.getElementById('held').click();");
    ASSERT_TRUE(h->wait_until([&] { return chooser.done(); }));
    ASSERT_TRUE(h->wait_until([&] { return h->eval("return document.getElementById('held').files.length;") == 3; }));
    std::filesystem::remove(folder + "/b.png");
    json shown = h->eval(R"JS(
      const app = await import('./app.js');
      await app.run('Fotos hinzufügen …', () => app.addPhotos(document.getElementById('held').files));
      return [document.getElementById('notification-text').textContent, app.state.photos.length];
    )JS");
    EXPECT_EQ(shown, json::array({"2 von 3 übernommen. b.png: Bild nicht lesbar.", 2}));
}

TEST_F(Limits, ALogoThatIsAnSvgOrAPngBombShowsItsMessageOrIsReduced) {
    ASSERT_TRUE(test::run_tool({"/usr/bin/convert", "-size", "300x100", "xc:#c03020", *dir / "logo.png"}).ok());
    EXPECT_EQ(choose_logo(*h, "logo.png", base64(read_file(*dir / "logo.png"))), "");
    const json logo = h->eval(project_script)["logo"];
    ASSERT_TRUE(logo.is_number());

    // A declared 16384 × 16384 pixels in 45 bytes; an SVG.
    const std::string declared = small.substr(0, 16) + be32(16384) + be32(16384) + small.substr(24, 21);
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)";
    EXPECT_EQ(choose_logo(*h, "bombe.png", base64(declared)),
              "Ungültiges oder zu großes Bild (max. 65 Megapixel und 16.384 Pixel je Kante).");
    EXPECT_EQ(h->eval(project_script)["logo"], logo);
    EXPECT_EQ(choose_logo(*h, "logo.svg", base64(svg)), "Bitte verwenden Sie ein gültiges JPG-, PNG- oder WebP-Bild.");
    EXPECT_EQ(h->eval(project_script)["logo"], logo);

    // 64 megapixels of one colour in a small file: within the limits, decoded and reduced.
    ASSERT_TRUE(test::run_tool({"/usr/bin/convert", "-size", "8000x8000", "xc:black", "-define", "png:compression-level=9",
                                "PNG24:" + (*dir / "bombe-64mp.png")})
                    .ok());
    const std::string bomb = read_file(*dir / "bombe-64mp.png");
    EXPECT_LT(bomb.size(), 2 * MiB);
    EXPECT_EQ(choose_logo(*h, "bombe-64mp.png", base64(bomb)), "");
    json size = h->eval(R"JS(
      const b = await createImageBitmap((await import('./app.js')).state.logo.blob);
      const s = [b.width, b.height];
      b.close();
      return s;
    )JS");
    EXPECT_EQ(size, json::array({640, 640}));
}

}  // namespace
}  // namespace merkalo
