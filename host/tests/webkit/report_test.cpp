// The report built in the web view users get, from real photos made with ImageMagick and
// exiftool, checked with outside tools (qpdf, poppler) like the browser's reports.
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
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

// Written into the Artist tag of each photo in the list and later searched for in the finished
// PDF. It has to be a text that the report would not contain for another reason, so that a hit can
// only come from copied metadata.
const std::string secret = "MerkaloGeheim-GPS-7Q3x";

using Output = test::ToolOutput;
Output run(const std::vector<std::string>& args) { return test::run_tool(args); }

// Reads in binary mode, since photos and PDFs hold zero bytes and must come through unchanged. A
// file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// GLib allocates the result, so it is copied into a string before g_free releases it.
std::string base64(const std::string& bytes) {
    char* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string s = b;
    g_free(b);
    return s;
}

// The length comes from n and not from a terminating zero: the decoded PDF has zero bytes inside
// that would cut the string short.
std::string unbase64(const std::string& text) {
    gsize n = 0;
    guchar* b = g_base64_decode(text.c_str(), &n);
    std::string s(reinterpret_cast<char*>(b), n);
    g_free(b);
    return s;
}

// One test photo. The turn undoes beforehand what the orientation asks of a viewer: side6.jpg is
// 360 x 480 upright, "-rotate -90" stores it as 480 x 360, and orientation 6 has it turned 90
// degrees clockwise again for display. Both fields must be changed together, or the photo is wrong
// from the start.
struct Photo {
    std::string name;
    std::string type;
    int w;  // upright size
    int h;
    int orientation;
    std::vector<std::string> turn;  // makes the stored pixels from the upright ones
};

// The order counts: the test takes the expected size of the k-th picture from this list by index.
// Orientation 5 needs no opposite operation, because transposing twice gives the picture back.
const std::vector<Photo> photos = {
    {"plain.jpg", "image/jpeg", 640, 480, 1, {}},
    {"side6.jpg", "image/jpeg", 360, 480, 6, {"-rotate", "-90"}},
    {"side8.png", "image/png", 300, 420, 8, {"-rotate", "90"}},
    {"turn3.webp", "image/webp", 480, 320, 3, {"-rotate", "180"}},
    {"mirror5.jpg", "image/jpeg", 320, 400, 5, {"-transpose"}},
    {"wide.jpg", "image/jpeg", 1200, 900, 1, {}},
    // Larger than every level, so that the host decodes them at the level's size.
    {"big6.jpg", "image/jpeg", 1800, 2600, 6, {"-rotate", "-90"}},
    {"big8.png", "image/png", 1700, 2500, 8, {"-rotate", "90"}},
};

// Pixels lie row by row, three bytes each, without padding between rows.
struct Picture {
    int width = 0;
    int height = 0;
    std::string data;  // RGB
    // Takes a position as fractions of width and height, so one set of test points fits all sizes:
    // 0.05 in a picture 640 wide is column 32. The min keeps 1.0 on the last pixel. The casts to
    // unsigned char matter where char is signed, as a value of 200 would otherwise read as -56.
    std::array<int, 3> at(double fx, double fy) const {
        int x = std::min(width - 1, static_cast<int>(fx * width));
        int y = std::min(height - 1, static_cast<int>(fy * height));
        size_t i = 3 * (static_cast<size_t>(y) * width + x);
        return {static_cast<unsigned char>(data[i]), static_cast<unsigned char>(data[i + 1]),
                static_cast<unsigned char>(data[i + 2])};
    }
};

// Reads the binary PPM that pdfimages writes: magic, width, height and maximum as text, then the
// raw pixels. A header with comment lines is not handled.
Picture read_ppm(const std::string& path) {
    std::string b = read_file(path);
    std::istringstream in(b);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Exactly one whitespace byte separates the header from the pixels. Skipping all whitespace
    // instead would swallow first pixels whose value happens to be that of a blank or newline.
    in.get();
    Picture p{w, h, b.substr(static_cast<size_t>(in.tellg()))};
    return p;
}

// Compares channel by channel with the limit included: 191 with a tolerance of 30 accepts 161 to
// 221.
bool near(std::array<int, 3> c, std::array<int, 3> ref, int tolerance) {
    for (int i = 0; i < 3; i++)
        if (std::abs(c[i] - ref[i]) > tolerance) return false;
    return true;
}

// Only for failure messages, so that they show the colour that was found.
std::string str(std::array<int, 3> c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// Folder, photos and harness are made once and shared by the suite's tests through static members.
// A new test can read the source photos but should write its reports under names of its own.
class ReportTest : public testing::Test {
protected:
    // Each photo goes through three steps: draw it upright, store it turned, then tag it. The tags
    // come last and leave the pixels alone, so pixels and orientation are set independently of
    // each other. A failed assertion ends the set-up before the harness exists.
    static void SetUpTestSuite() {
        char* d = g_dir_make_tmp("merkalo-report-XXXXXX", nullptr);
        dir = d;
        g_free(d);
        for (const auto& p : photos) {
            // The upright picture is kept in ImageMagick's own lossless format, so a JPEG photo is
            // compressed just once, after the turn.
            std::string up = dir + "/up-" + p.name + ".miff";
            std::string size = std::to_string(p.w) + "x" + std::to_string(p.h);
            // Grey with a navy block top left and a green one bottom right: any wrong turn shows.
            ASSERT_EQ(run({"/usr/bin/convert", "-size", size, "xc:#c8c8c8", "-fill", "#203080", "-draw",
                           "rectangle 0,0 " + std::to_string(p.w / 4 - 1) + "," + std::to_string(p.h / 4 - 1),
                           "-fill", "#20a040", "-draw",
                           "rectangle " + std::to_string(3 * p.w / 4) + "," + std::to_string(3 * p.h / 4) + " " +
                               std::to_string(p.w - 1) + "," + std::to_string(p.h - 1),
                           "-seed", "7", "(", "-size", size, "xc:", "+noise", "Random", ")", "-compose", "blend",
                           "-define", "compose:args=12", "-composite", up})
                          .status,
                      0);
            // ImageMagick applies operators in the order given to the images read so far, so the
            // turn has to stand between the input and the output name.
            std::vector<std::string> make = {"/usr/bin/convert", up};
            make.insert(make.end(), p.turn.begin(), p.turn.end());
            make.push_back(dir + "/" + p.name);
            ASSERT_EQ(run(make).status, 0);
            g_remove(up.c_str());
            // With -n exiftool takes the orientation as a number; without it, it would expect the
            // description in words. -overwrite_original avoids a backup copy beside each photo.
            ASSERT_EQ(run({"exiftool", "-q", "-q", "-overwrite_original", "-Artist=" + secret, "-GPSLatitude=52.5163",
                           "-GPSLatitudeRef=N", "-Orientation=" + std::to_string(p.orientation), "-n",
                           dir + "/" + p.name})
                          .status,
                      0);
        }
        // The left half stays fully transparent and the right half, from column 200, is opaque
        // blue. PNG32 forces an alpha channel into the file.
        ASSERT_EQ(run({"/usr/bin/convert", "-size", "400x300", "xc:none", "-fill", "#2040c0", "-draw",
                       "rectangle 200,0 399,299", "PNG32:" + dir + "/alpha.png"})
                      .status,
                  0);
        // The size 640 x 160 also serves as a mark: no photo has it at any level, so the test can
        // tell logos from photos in the list of images by size alone.
        ASSERT_EQ(run({"/usr/bin/convert", "-size", "640x160", "xc:none", "-fill", "#1f3a5f", "-draw",
                       "roundrectangle 20,30 620,130 20,20", "PNG32:" + dir + "/logo.png"})
                      .status,
                  0);
        h = new Harness();
    }
    // Also runs after a failed set-up, when h is still null and delete does nothing. The variable
    // only has to be set, even to an empty value, for the folder to stay.
    static void TearDownTestSuite() {
        delete h;
        h = nullptr;
        if (g_getenv("MERKALO_KEEP_REPORTS"))
            std::printf("reports kept in %s\n", dir.c_str());
        else
            run({"rm", "-rf", dir});
    }

    // Builds a report in the page and writes it to `name`; returns the page's answer.
    json build(const json& input, const std::string& name) {
        // The input is spliced in as JSON, which is also a valid JavaScript expression. JSON
        // cannot carry raw bytes, so pictures travel as base64 and become Blobs here; the later
        // photos and logo entries replace the base64 ones from the spread input. On the way back
        // the chunks become a string with one character per byte, as btoa needs, in slices of
        // 0x8000 because a call takes only a limited number of arguments.
        std::string script = R"JS(
          const pdf = await import('./pdf.js');
          // The report as the program makes it here: the host's renderer, with its workers.
          const renderer = await (await import('./app.js')).reportRenderer();
          const input = )JS" + input.dump() + R"JS(;
          const data = (b64, type) => new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], { type });
          const photos = input.photos.map((p) => ({ blob: data(p.b64, p.type), thumb: null, caption: p.caption,
                                                    date: p.date, marks: p.marks }));
          const logo = input.logo ? data(input.logo, 'image/png') : null;
          const chunks = [];
          const progress = [];
          const length = await pdf.createPDF({ ...input, photos, logo }, async (b) => { chunks.push(b); },
                                             (i, n) => progress.push(i), renderer);
          let text = '';
          for (const c of chunks)
            for (let i = 0; i < c.length; i += 0x8000) text += String.fromCharCode.apply(null, c.subarray(i, i + 0x8000));
          return { length, progress, pdf: btoa(text) };
        )JS";
        json r = h->eval(script, nullptr, 120000);
        std::string bytes = unbase64(r["pdf"].get<std::string>());
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before an outside tool opens it.
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
        // The answer keeps only the small values. The size counts the bytes that arrived through
        // the chunks, so the caller can hold it against the length createPDF reported.
        r.erase("pdf");
        r["size"] = bytes.size();
        return r;
    }

    static std::string dir;
    static Harness* h;
};
std::string ReportTest::dir;
Harness* ReportTest::h = nullptr;

// Makes six reports, two page forms times three levels, each with the eight listed photos and a
// transparent picture as the ninth.
TEST_F(ReportTest, RealPhotosInBothPageFormsAndAllQualitiesPassTheOutsideChecks) {
    // Coordinates are fractions of the upright picture. The rectangle has its corners in reverse,
    // so it must also be drawn when x1 is greater than x2. Both marks stay clear of the coloured
    // blocks, which cover the first and last quarter of each side.
    const json marks = json::parse(R"([
      {"type": "rect", "color": "yellow", "x1": 0.6, "y1": 0.6, "x2": 0.4, "y2": 0.4},
      {"type": "arrow", "color": "red", "x1": 0.3, "y1": 0.85, "x2": 0.7, "y2": 0.85}])");
    std::vector<std::string> sources;
    json list = json::array();
    int i = 0;
    for (const auto& p : photos) {
        sources.push_back(read_file(dir + "/" + p.name));
        // Elements of a braced list are evaluated from left to right, so i is already raised when
        // the date is chosen: photo 1 gets a date, photo 2 none, and both wordings occur in every
        // report.
        list.push_back({{"b64", base64(sources.back())}, {"type", p.type}, {"marks", marks},
                        {"caption", "Foto " + std::to_string(++i) + ": Größe, Maße, Straße – 1.200 €"},
                        {"date", i % 2 ? "2026-12-14" : ""}});
    }
    // Must stay last: the checks below treat every index past the end of the photo list as this
    // picture of 400 x 300.
    sources.push_back(read_file(dir + "/alpha.png"));
    list.push_back({{"b64", base64(sources.back())}, {"type", "image/png"}, {"marks", json::array()},
                    {"caption", "Transparent"}, {"date", ""}});
    const int count = static_cast<int>(list.size());
    const std::string logo = base64(read_file(dir + "/logo.png"));

    // The edge is the greatest length of a picture's longer side in pixels; the name is passed to
    // the page as the quality.
    struct Level {
        const char* name;
        int edge;
    } levels[] = {{"compact", 960}, {"standard", 1600}, {"high", 2400}};
    for (int per_page : {2, 4}) {
        for (const auto& level : levels) {
            SCOPED_TRACE(std::to_string(per_page) + " per page, " + level.name);
            const std::string name = "report-" + std::to_string(per_page) + "-" + level.name + ".pdf";
            const std::string file = dir + "/" + name;
            json input = {{"project", "Sanierung Müller & Söhne"}, {"location", "Köln-Süd"}, {"date", "2026-12-14"},
                          {"author", "Jörg Weiß"}, {"photos", list}, {"logo", logo}, {"perPage", per_page},
                          {"quality", level.name}};
            json r = build(input, name);
            EXPECT_EQ(r["length"], r["size"]);
            json progress = json::array();
            // Progress is expected once before the first picture and once after each, in order: 0
            // to 9 for nine pictures.
            for (int k = 0; k <= count; k++) progress.push_back(k);
            EXPECT_EQ(r["progress"], progress);

            Output qpdf = run({"qpdf", "--check", file});
            EXPECT_EQ(qpdf.status, 0) << qpdf.out << qpdf.err;
            EXPECT_NE(qpdf.out.find("No syntax or stream encoding errors found"), std::string::npos);
            // Rounds up: nine pictures give (9 + 1) / 2 = 5 pages with two per page and (9 + 3) /
            // 4 = 3 with four.
            const int pages = (count + per_page - 1) / per_page;
            Output info = run({"pdfinfo", file});
            // The newline ends the number, so that 3 pages do not match a report of 3 followed by
            // more digits.
            EXPECT_NE(info.out.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos) << info.out;
            EXPECT_NE(info.out.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos) << info.out;

            // Captions wrap in the narrow column of two per page: compare with single spaces.
            Output text = run({"pdftotext", "-raw", file, "-"});
            for (char& c : text.out)
                if (c == '\n' || c == '\t' || c == '\r') c = ' ';
            // The dates went in as 2026-12-14 and must come out in German form. A hit anywhere in
            // the text is enough, so this does not show which photo a caption stands by.
            for (const char* s : {"Sanierung Müller & Söhne", "Köln-Süd", "Jörg Weiß", "14.12.2026", "ohne Aufnahmedatum",
                                  "Größe, Maße, Straße – 1.200 €"})
                EXPECT_NE(text.out.find(s), std::string::npos) << s;
            EXPECT_NE(text.out.find("Merkalobilder · " + std::to_string(count) + " Fotos"), std::string::npos);
            for (int k = 1; k <= pages; k++)
                EXPECT_NE(text.out.find("Seite " + std::to_string(k) + " von " + std::to_string(pages)), std::string::npos);

            // Sizes of the level, the logo first on every page; all new RGB JPEGs.
            Output images = run({"pdfimages", "-list", file});
            std::istringstream rows(images.out);
            std::string line;
            // The first two lines of the listing are the column heads and a rule.
            std::getline(rows, line);
            std::getline(rows, line);
            std::vector<std::pair<int, int>> sizes;
            while (std::getline(rows, line)) {
                std::istringstream f(line);
                std::string page, num, type, color, comp, bpc, enc;
                int w, hgt;
                f >> page >> num >> type >> w >> hgt >> color >> comp >> bpc >> enc;
                // Three channels of 8 bits, stored as JPEG. A separate transparency mask would be
                // a row of its own in grey and fail here, so the transparent picture must have
                // been flattened.
                EXPECT_EQ(color + comp + bpc + enc, "rgb38jpeg") << line;
                sizes.emplace_back(w, hgt);
            }
            std::vector<std::pair<int, int>> expected;
            for (int k = 0; k < count; k++) {
                if (k % per_page == 0) expected.emplace_back(640, 160);
                int w = k < static_cast<int>(photos.size()) ? photos[k].w : 400;
                int hgt = k < static_cast<int>(photos.size()) ? photos[k].h : 300;
                // Scales down only, never up. At compact, big6.jpg with 1800 x 2600 gets 960 /
                // 2600, which makes 665 x 960, while plain.jpg stays at 640 x 480. The lower bound
                // of 1 keeps a very narrow picture from rounding to nothing.
                double s = std::min(1.0, static_cast<double>(level.edge) / std::max(w, hgt));
                expected.emplace_back(std::max(1, static_cast<int>(std::lround(w * s))),
                                      std::max(1, static_cast<int>(std::lround(hgt * s))));
            }
            EXPECT_EQ(sizes, expected);

            // Nothing of the stored files: no EXIF block, not the text written into it, no run of
            // the original bytes.
            const std::string pdf = read_file(file);
            // The explicit length keeps the two zero bytes in the search; without it only the four
            // letters would be looked for.
            EXPECT_EQ(pdf.find(std::string("Exif\0\0", 6)), std::string::npos);
            EXPECT_EQ(pdf.find(secret), std::string::npos);
            for (const auto& src : sources)
                for (double at : {0.5, 0.9}) {
                    // Samples 48 bytes from the middle and from near the end, well past the start
                    // of the file. Subtracting 48 first keeps the run inside the file, which must
                    // be at least that long.
                    size_t start = static_cast<size_t>(at * (src.size() - 48));
                    EXPECT_EQ(pdf.find(src.substr(start, 48)), std::string::npos);
                }

            // Upright, and the marks on the upright picture.
            const std::string prefix = dir + "/img-" + std::to_string(per_page) + level.name;
            // Extracts the images as PPM, numbered from 000 in the order of the listing, so file k
            // belongs to expected[k]. The prefix differs for each report, which keeps old images
            // from being read by mistake.
            ASSERT_EQ(run({"pdfimages", file, prefix}).status, 0);
            int photo = 0;
            for (size_t k = 0; k < expected.size(); k++) {
                if (expected[k] == std::make_pair(640, 160)) continue;
                char n[24];
                std::snprintf(n, sizeof n, "-%03zu", k);
                Picture pic = read_ppm(prefix + n + ".ppm");
                SCOPED_TRACE("photo " + std::to_string(photo + 1));
                if (photo < static_cast<int>(photos.size())) {
                    // The references allow for the noise blended in at 12 percent, which averages
                    // about 127.5: navy red is 32 * 0.88 + 15.3 = 43, green 48 * 0.88 + 15.3 = 57.
                    // In the same way the grey of 200 becomes 191.
                    EXPECT_TRUE(near(pic.at(0.05, 0.05), {43, 57, 128}, 40)) << str(pic.at(0.05, 0.05));
                    EXPECT_TRUE(near(pic.at(0.95, 0.95), {43, 156, 72}, 40)) << str(pic.at(0.95, 0.95));
                    // The centre lies inside the yellow rectangle and must still be grey, so the
                    // mark is an outline and not a filled area.
                    EXPECT_TRUE(near(pic.at(0.5, 0.5), {191, 191, 191}, 30)) << str(pic.at(0.5, 0.5));
                    // This point is on the left edge of the rectangle, halfway down; the red one
                    // below is in the middle of the arrow's shaft.
                    auto yellow = pic.at(0.4, 0.5);
                    EXPECT_TRUE(yellow[0] > 200 && yellow[1] > 170 && yellow[2] < yellow[0] - 100) << str(yellow);
                    auto red = pic.at(0.5, 0.85);
                    EXPECT_TRUE(red[0] > 140 && red[1] < 110 && red[2] < 110) << str(red);
                } else {
                    // The transparent half must come out white, not black. No noise was blended
                    // into this picture, so the tolerance can be narrow.
                    EXPECT_TRUE(near(pic.at(0.2, 0.5), {255, 255, 255}, 12)) << str(pic.at(0.2, 0.5));
                    EXPECT_TRUE(near(pic.at(0.9, 0.5), {32, 64, 192}, 40)) << str(pic.at(0.9, 0.5));
                }
                // Counts photos only, since logos are skipped above, while k runs over all images.
                photo++;
            }
        }
    }
}

// "E-Mail (höchstens 10 MB)" as a user makes it: the example loaded, or photos taken in through
// "Fotos hinzufügen", the quality chosen, "PDF erstellen" answered with a path.
class MailReport : public testing::Test {
protected:
    // Makes `count` photos of grey noise (the hardest case for JPEG) in a folder of their own.
    std::vector<std::string> noise_photos(const std::string& folder, int count, const std::string& size) {
        std::filesystem::create_directory(dir / folder);
        std::vector<std::string> files;
        for (int i = 0; i < count; i++) {
            char name[32];
            std::snprintf(name, sizeof name, "/rauschen-%02d.jpg", i + 1);
            files.push_back(dir / folder + name);
            // A seed for each photo makes them differ from one another but come out the same on
            // every run.
            EXPECT_TRUE(run({"/usr/bin/convert", "-seed", std::to_string(i + 1), "-size", size, "xc:gray", "+noise",
                             "Random", "-quality", "95", files.back()})
                            .ok());
        }
        return files;
    }

    // Empties the project (photos and logo) and takes `files` in.
    void take_in(const std::vector<std::string>& files) {
        // The page lives on from one case to the next, so earlier photos would count in the wait
        // and in the report. The loop runs over a copy because removing changes the list.
        h.eval(R"JS(
          const { state } = await import('./app.js');
          for (const item of [...state.photos]) state.remove(item);
          state.setLogo(null);
        )JS");
        test::OpenDialog chooser(files);
        h.eval("document.getElementById('add').click();");
        EXPECT_TRUE(h.wait_until([&] { return chooser.done(); }, 60000));
        wait_for_photos(files.size());
    }

    void load_example() {
        h.eval("document.getElementById('demo').click();");
        wait_for_photos(1);
    }

    void wait_for_photos(size_t count) {
        // Waits for both the number of photos and the end of the work on them. app.running is read
        // through the module object on each pass, which shows its current value; a destructured
        // copy would never change.
        h.eval(R"JS(
          const app = await import('./app.js');
          while (app.state.photos.length < )JS" + std::to_string(count) + R"JS( || app.running)
            await new Promise((r) => setTimeout(r, 50));
        )JS",
               nullptr, 600000);
    }

    // Builds the e-mail report of the open project into `file`; yields the notification.
    std::string mail_report(const std::string& file) {
        // Setting a select's value from script fires no event, so the change is sent by hand for
        // the page to notice it.
        h.eval(R"JS(
          const select = document.getElementById('quality');
          select.value = 'email';
          select.dispatchEvent(new Event('change', { bubbles: true }));
        )JS");
        h.dialog().answer_path(file);
        // The first loop waits for the work to begin. Without it the second could end at once
        // after the click, and the notification read would be one from before. The answer to the
        // save dialog is set up ahead of the click for the same reason of order.
        json notice = h.eval(R"JS(
          const app = await import('./app.js');
          document.getElementById('pdf').click();
          while (!app.running) await new Promise((r) => setTimeout(r, 20));
          while (app.running) await new Promise((r) => setTimeout(r, 50));
          return document.getElementById('notification-text').textContent;
        )JS",
                             nullptr, 1200000);
        return notice.get<std::string>();
    }

    // The longest side of every image in the report.
    std::vector<int> image_edges(const std::string& file) {
        std::istringstream rows(run({"pdfimages", "-list", file}).out);
        std::string line;
        std::getline(rows, line);
        std::getline(rows, line);
        std::vector<int> edges;
        while (std::getline(rows, line)) {
            std::istringstream f(line);
            std::string page, num, type;
            int w = 0, hgt = 0;
            f >> page >> num >> type >> w >> hgt;
            edges.push_back(std::max(w, hgt));
        }
        return edges;
    }

    // Declared before the harness and therefore destroyed after it, so the folder outlasts the
    // page that uses its files.
    test::ScratchFolder dir;
    Harness h;
};

// The host decodes photos at a reduced size: the file written must be the one the size search
// measured, within the limit, with the word about it only when even the smallest level is too large.
TEST_F(MailReport, StaysWithinTheLimitAndSaysSoOnlyWhenEvenTheSmallestImagesDoNotFit) {
    struct Case {
        std::string name;
        std::function<void()> load;
        int photos;  // of one size each; 0: not checked (the example's drawings and logo)
        bool fits;
    } cases[] = {
        {"the example", [&] { load_example(); }, 0, true},
        {"30 noisy photos of 4000 x 3000", [&] { take_in(noise_photos("gross", 30, "4000x3000")); }, 30, true},
        {"70 noisy photos of 640 x 640", [&] { take_in(noise_photos("klein", 70, "640x640")); }, 70, false},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir / ("mail-" + std::to_string(++k) + ".pdf");
        c.load();
        const std::string notice = mail_report(file);
        const auto bytes = std::filesystem::file_size(file);
        const std::vector<int> edges = image_edges(file);
        std::printf("%s, \"E-Mail\" in the host: %ju bytes, longest image side %d px\n", c.name.c_str(),
                    static_cast<uintmax_t>(bytes), edges.empty() ? 0 : *std::max_element(edges.begin(), edges.end()));
        EXPECT_TRUE(run({"qpdf", "--check", file}).ok());
        if (c.photos) {
            // Compares with copies of the first edge, which checks two things at once: the number
            // of images and that all have the same size. The logo was removed, so only photos are
            // listed.
            EXPECT_EQ(edges, std::vector<int>(c.photos, edges.empty() ? 0 : edges[0]));
        }
        if (c.fits) {
            // The limit is counted in decimal megabytes, 10 MB being 10,000,000 bytes.
            EXPECT_LE(bytes, 10000000u);
            EXPECT_EQ(notice, "Datei gespeichert.");
        } else {
            EXPECT_GT(bytes, 10000000u);
            // The photos are 640 on each side to begin with, so here they must have kept their
            // full size.
            EXPECT_EQ(edges, std::vector<int>(c.photos, 640));
            char mb[16];
            // Rounds up to a tenth: 12,345,678 bytes give 124 tenths, shown as 12,4. Ordinary
            // rounding could print 10,0 for a file just over the limit and contradict the message.
            std::snprintf(mb, sizeof mb, "%.1f", std::ceil(bytes / 100000.0) / 10);
            std::string shown = mb;
            shown.replace(shown.find('.'), 1, ",");
            EXPECT_EQ(notice, "Datei gespeichert. Die PDF-Datei ist mit " + shown +
                                  " MB größer als 10 MB, auch mit der kleinsten Bildgröße. Bitte teilen Sie die Fotos "
                                  "auf mehrere Berichte auf.");
        }
    }
}

}  // namespace
}  // namespace merkalo
