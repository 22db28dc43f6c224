// The dialog "Pläne" in the web view users get, with the real pointer and keyboard: a plan chosen
// in the host's Open dialog, a position clicked and dragged toward its view direction, another
// one placed, moved and turned by keys; "Übernehmen" is one step that Ctrl+Z takes back. A PDF
// plan's page chosen in the page question, then the report and the project saved through the
// real save dialogs and read back by outside tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../unit/save_test_support.h"
#include "handwritten_pdf.h"
#include "harness.h"
#include "open_dialog.h"
#include "outside_tools.h"
#include "save_chooser.h"
#include "shell/gtk_save_dialog.h"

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

// The screen point at fractions (fx, fy) of an element of the page.
std::pair<int, int> at(Harness& h, const std::string& selector, double fx = 0.5, double fy = 0.5) {
    json box = h.eval("const r = document.querySelector(`" + selector + "`).getBoundingClientRect();"
                      "return [Math.round(r.left + r.width * " + std::to_string(fx) + "), Math.round(r.top + r.height * " +
                      std::to_string(fy) + ")];");
    gint left = 0, top = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(h.main_view())), &left, &top);
    return {left + box[0].get<int>(), top + box[1].get<int>()};
}
std::string point(std::pair<int, int> p) { return std::to_string(p.first) + " " + std::to_string(p.second); }
std::string option(int n) { return "#plan-photos > li:nth-child(" + std::to_string(n) + ")"; }
// A click of the real pointer in the middle of an element.
void click(Harness& h, const std::string& selector) { xdotool(h, "mousemove " + point(at(h, selector)) + " sleep 0.2 click 1"); }

// "Pläne" opened and "Plan hinzufügen …" answered in the host's Open dialog with `file`.
void choose_plan(Harness& h, const std::string& file) {
    click(h, "#plans-button");
    ASSERT_EQ(wait_in_page(h, "document.getElementById('plans').open"), true);
    OpenDialog dialog({file});
    click(h, "#add-plan");
    ASSERT_TRUE(h.wait_until([&] { return dialog.done(); })) << "no Open dialog";
}

// Waits until the dialog shows the plan taken in, named `name`.
void wait_for_plan(Harness& h, const std::string& name) {
    ASSERT_EQ(wait_in_page(h, "!document.getElementById('plan-stage').hidden && !document.getElementById('add-plan').disabled && "
                              "document.getElementById('plan-stage').getAttribute('aria-label')"),
              "Plan " + name);
}

// A word of pdftotext's -bbox output, its box in points from the page's top left.
struct Word {
    std::string text;
    double x_min, y_min, x_max, y_max;
    double x() const { return (x_min + x_max) / 2; }
    double y() const { return (y_min + y_max) / 2; }
};

std::vector<Word> words_of_page(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    const std::string html = test::run_tool({"pdftotext", "-f", n, "-l", n, "-bbox", pdf, "-"}).out;
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (std::sregex_iterator m(html.begin(), html.end(), word), end; m != end; ++m)
        words.push_back({(*m)[5], std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]), std::stod((*m)[4])});
    return words;
}

// The size pdfinfo gives for a page, "841.89 x 595.276".
std::string page_size(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    const std::string info = test::run_tool({"pdfinfo", "-f", n, "-l", n, pdf}).out;
    std::smatch m;
    return std::regex_search(info, m, std::regex("Page +" + n + " size: +([0-9.]+ x [0-9.]+) pts")) ? m[1].str() : info;
}

// Each image drawn in the PDF as "page: width x height", in pdfimages' order.
std::vector<std::string> images_of(const std::string& pdf) {
    std::istringstream rows(test::run_tool({"pdfimages", "-list", pdf}).out);
    std::string line;
    std::getline(rows, line);
    std::getline(rows, line);
    std::vector<std::string> images;
    while (std::getline(rows, line)) {
        std::istringstream f(line);
        std::string page, num, type, w, h;
        f >> page >> num >> type >> w >> h;
        images.push_back(page + ": " + w + " x " + h);
    }
    return images;
}

// The brightness (0 to 1) of a picture's pixel at fractions (fx, fy) of its width and height.
double brightness_at(const std::string& picture, double fx, double fy) {
    const std::string out = test::run_tool({"convert", picture, "-format",
                                            "%[fx:p{int(w*" + std::to_string(fx) + "),int(h*" + std::to_string(fy) +
                                                ")}.intensity]",
                                            "info:"})
                                .out;
    return out.empty() ? -1 : std::stod(out);
}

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

    ASSERT_NO_FATAL_FAILURE(choose_plan(h, plan));
    ASSERT_NO_FATAL_FAILURE(wait_for_plan(h, "Erdgeschoss"));

    // Photo 1: pressed at a quarter across and half down, dragged to the right.
    click(h, option(1));
    auto [x, y] = at(h, "#plan-stage", 0.25, 0.5);
    xdotool(h, "mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove " +
                   std::to_string(x + 30) + " " + std::to_string(y) + " sleep 0.1 mousemove " + std::to_string(x + 60) + " " +
                   std::to_string(y) + " sleep 0.1 mouseup 1 sleep 0.2");
    // Photo 3: from the list to the plan with Tab, Enter at the centre, one step right, turned by E.
    xdotool(h, "mousemove " + point(at(h, option(3))) + " sleep 0.2 click 1 sleep 0.2 key Tab sleep 0.1 key Return sleep 0.1 "
               "key Right sleep 0.1 key e sleep 0.2");
    ASSERT_TRUE(h.wait_until([&] { return h.eval("return document.querySelectorAll('#plan-marks .plan-marker').length;") == 2; },
                             10000));
    EXPECT_EQ(h.eval(positions), json::array({nullptr, nullptr, nullptr})) << "nothing before Übernehmen";
    click(h, "#apply-plans");
    ASSERT_EQ(wait_in_page(h, "!document.getElementById('plans').open"), true);
    EXPECT_EQ(h.eval(positions), json::parse(R"([["Erdgeschoss", 0.25, 0.5, 90], null, ["Erdgeschoss", 0.51, 0.5, 15]])"));
    EXPECT_EQ(h.eval("return document.querySelector('#photo-list > li .date').title;"),
              "Kein Aufnahmedatum gefunden\nAuf Plan Erdgeschoss");

    // One step: Ctrl+Z outside any field takes plan and positions back together.
    xdotool(h, "mousemove " + point(at(h, "#heading-photos")) + " sleep 0.2 click 1 sleep 0.1 key ctrl+z sleep 0.2");
    ASSERT_EQ(wait_in_page(h, "app.state.plans.length === 0"), true);
    EXPECT_EQ(h.eval(positions), json::array({nullptr, nullptr, nullptr}));
}

// The whole way with a PDF plan in the host: its second page, landscape, chosen in the page
// question; two of three photos placed; the report and the project saved through the real save
// dialogs; what they hold read by outside tools.
TEST(PlansInTheWebView, APdfPlansPageReachesTheReportAndTheProjectFile) {
    test::ScratchFolder dir;
    const std::string plan = dir / "Obergeschoss.pdf";
    // Page 2: a frame of walls, an inner wall across and one down, on white.
    test::write_file(plan, test::handwritten_pdf({{595, 842, "1 1 1", "Deckblatt"},
                                                  {842, 595, "1 1 1", "Obergeschoss", {},
                                                   "0 0 0 RG 12 w 60 60 722 400 re S 6 w 60 260 m 420 260 l S "
                                                   "420 60 m 420 460 l S"}}));
    ASSERT_TRUE(test::run_tool({"qpdf", "--check", plan}).ok());
    Harness h;
    gtk_window_present(h.main_window());
    ASSERT_EQ(h.eval(three_photos, nullptr, 60000), 3);

    ASSERT_NO_FATAL_FAILURE(choose_plan(h, plan));
    ASSERT_EQ(wait_in_page(h, "document.getElementById('plan-page').open && document.getElementById('plan-page-text').textContent"),
              "Seite 1 von 2");
    // The keys go to the main window again once the Open dialog has gone.
    ASSERT_TRUE(h.wait_until([&] { return gtk_window_is_active(h.main_window()); }));
    xdotool(h, "key Right sleep 0.1");
    ASSERT_EQ(wait_in_page(h, "document.getElementById('plan-page-text').textContent === 'Seite 2 von 2'"), true);
    click(h, "#plan-page-apply");
    ASSERT_NO_FATAL_FAILURE(wait_for_plan(h, "Obergeschoss"));

    // Photo 1 by the pointer, looking down; photo 3 by keys at the centre, one step right, turned by Q.
    click(h, option(1));
    auto [x, y] = at(h, "#plan-stage", 0.3, 0.4);
    xdotool(h, "mousemove " + point({x, y}) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove " + point({x, y + 30}) +
                   " sleep 0.1 mousemove " + point({x, y + 60}) + " sleep 0.1 mouseup 1 sleep 0.2");
    xdotool(h, "mousemove " + point(at(h, option(3))) + " sleep 0.2 click 1 sleep 0.2 key Tab sleep 0.1 key Return sleep 0.1 "
               "key Right sleep 0.1 key q sleep 0.2");
    ASSERT_TRUE(h.wait_until([&] { return h.eval("return document.querySelectorAll('#plan-marks .plan-marker').length;") == 2; },
                             10000));
    click(h, "#apply-plans");
    ASSERT_EQ(wait_in_page(h, "!document.getElementById('plans').open"), true);
    ASSERT_EQ(h.eval(positions), json::parse(R"([["Obergeschoss", 0.3, 0.4, 180], null, ["Obergeschoss", 0.51, 0.5, 345]])"));
    EXPECT_EQ(h.eval("const [p] = (await import('./app.js')).state.plans; return [p.page, p.width, p.height, p.blob.type];"),
              json::parse(R"([2, 842, 595, "application/pdf"])"));

    GtkSaveDialog real;
    real.set_parent([&h] { return h.main_window(); });
    h.dialog().answer_with([&real](const SaveDialogRequest& request) { return real.ask(request); });
    // Each save ends with its file in place, no temporary file beside it, and its word in the page.
    auto save = [&](const std::string& button, const std::string& file) {
        test::SaveChooser chooser(file);
        click(h, button);
        ASSERT_TRUE(h.wait_until([&] { return chooser.done(); }, 60000)) << "no save dialog answered for " << button;
        ASSERT_TRUE(h.wait_until([&] { return g_file_test(file.c_str(), G_FILE_TEST_EXISTS) && test::temp_files(dir.path()).empty(); },
                                 120000));
        ASSERT_EQ(wait_in_page(h, "document.getElementById('notification-text').textContent"), "Datei gespeichert.");
    };
    const std::string report = dir / "Bericht.pdf", project = dir / "Obergeschoss.merkalobilder";
    ASSERT_NO_FATAL_FAILURE(save("#pdf", report));
    // "Speichern" with no file of the project yet asks where.
    ASSERT_NO_FATAL_FAILURE(save("#save", project));
    ASSERT_EQ(h.dialog().requests().size(), 2u);
    EXPECT_EQ(h.dialog().requests()[0].title, "PDF-Protokoll speichern");
    EXPECT_EQ(h.dialog().requests()[1].title, "MerkaloBilder-Projekt speichern");

    // The report: sound; the plan page first, landscape, before the photos' portrait page.
    {
        test::ToolOutput check = test::run_tool({"qpdf", "--check", report});
        EXPECT_TRUE(check.ok()) << check.out << check.err;
    }
    EXPECT_EQ(page_size(report, 1), "841.89 x 595.276");
    EXPECT_EQ(page_size(report, 2), "595.276 x 841.89");
    const std::string text = test::run_tool({"pdftotext", "-f", "1", "-l", "1", report, "-"}).out;
    EXPECT_NE(text.find("Fotoübersichtsplan: Obergeschoss"), std::string::npos) << text;
    EXPECT_NE(text.find("Fotos 1, 3"), std::string::npos) << text;
    // The markers' numbers are text on the plan, between the title and the line of numbers, where
    // they were placed: 1 left of and above 3, as far apart as the plan's shape gives.
    const std::vector<Word> words = words_of_page(report, 1);
    double top = 0, bottom = 1e9;
    for (const Word& w : words)
        if (w.text == "Fotoübersichtsplan:") top = w.y_max;
    for (const Word& w : words)  // the line below the plan, not the footer's "3 Fotos"
        if (w.text == "Fotos" && w.y_min > top) bottom = std::min(bottom, w.y_min);
    std::vector<Word> numbers;
    for (const Word& w : words)
        if (w.y_min > top && w.y_max < bottom) numbers.push_back(w);
    std::sort(numbers.begin(), numbers.end(), [](const Word& a, const Word& b) { return a.text < b.text; });
    ASSERT_EQ(numbers.size(), 2u) << text;
    EXPECT_EQ(numbers[0].text + " " + numbers[1].text, "1 3");
    const Word &one = numbers[0], &three = numbers[1];
    EXPECT_GT(three.x() - one.x(), 50);
    // (0.5 − 0.4) of the height over (0.51 − 0.3) of the width, in the plan's 842 × 595.
    EXPECT_NEAR((three.y() - one.y()) / (three.x() - one.x()), 0.1 * 595 / (0.21 * 842), 0.02);
    // The plan embedded once, drawn from its second page at the quality's largest photo size.
    const std::vector<std::string> images = images_of(report);
    const std::string drawn = "1: 1600 x " + std::to_string(std::lround(1600.0 * 595 / 842));
    EXPECT_EQ(std::count(images.begin(), images.end(), drawn), 1) << testing::PrintToString(images);
    EXPECT_EQ(std::count_if(images.begin(), images.end(), [](const std::string& i) { return i.rfind("1: ", 0) == 0; }), 1)
        << testing::PrintToString(images);
    ASSERT_TRUE(test::run_tool({"pdfimages", "-f", "1", "-l", "1", "-png", report, dir / "plan"}).ok());
    EXPECT_LT(brightness_at(dir / "plan-000.png", 60.0 / 842, 435.0 / 595), 0.3) << "the frame's left wall";
    EXPECT_GT(brightness_at(dir / "plan-000.png", 631.0 / 842, 435.0 / 595), 0.9) << "inside the frame";

    // The project file: version 4, the photos' positions, and after the photos' bytes the PDF as chosen.
    const std::string bytes = test::read_file(project);
    ASSERT_GT(bytes.size(), 36u);
    EXPECT_EQ(bytes.substr(0, 16), "MerkaloBilder/2\n");
    const auto* l = reinterpret_cast<const unsigned char*>(bytes.data() + 16);
    const std::size_t length = l[0] | l[1] << 8 | l[2] << 16 | static_cast<std::size_t>(l[3]) << 24;
    ASSERT_LE(20 + length, bytes.size());
    const json manifest = json::parse(bytes.substr(20, length));
    EXPECT_EQ(manifest["version"], 4);
    EXPECT_EQ(manifest["logo"], nullptr);
    const std::string chosen = test::read_file(plan);
    EXPECT_EQ(manifest["plans"], json::parse(R"([{"name": "Obergeschoss", "type": "application/pdf", "size": )" +
                                             std::to_string(chosen.size()) + R"(, "page": 2}])"));
    json placed = json::array();
    std::size_t at_plans = 20 + length;
    for (const json& photo : manifest["photos"]) {
        at_plans += photo["size"].get<std::size_t>();
        const json& p = photo["position"];
        placed.push_back(p.is_null() ? p
                                     : json::array({p["plan"], std::round(p["x"].get<double>() * 100) / 100,
                                                    std::round(p["y"].get<double>() * 100) / 100, p["angle"]}));
    }
    EXPECT_EQ(placed, json::parse("[[0, 0.3, 0.4, 180], null, [0, 0.51, 0.5, 345]]"));
    ASSERT_EQ(bytes.size(), at_plans + chosen.size() + 16);
    EXPECT_TRUE(bytes.compare(at_plans, chosen.size(), chosen) == 0) << "the plan's bytes as chosen";
    EXPECT_EQ(bytes.substr(bytes.size() - 16), "\nMerkaloBilder.\n");
}

}  // namespace
}  // namespace merkalo
