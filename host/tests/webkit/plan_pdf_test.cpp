// A PDF plan in the web view users get: pdf.js's worker started as the page ships it, under the
// policy header as the host sends it, draws the page chosen, its fonts embedded by cairo and a
// JPEG 2000 image through the decoder the worker imports.
#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include "../unit/save_test_support.h"
#include "handwritten_pdf.h"
#include "harness.h"
#include "outside_tools.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;

// GLib allocates the encoded text, so it is copied into the string before `g_free` releases it.
// Base64 has no quotes, backslashes or line breaks here, which lets the test paste the result into
// a single-quoted JavaScript literal.
std::string base64(const std::string& bytes) {
    char* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string s = b;
    g_free(b);
    return s;
}

TEST(PlanPdf, TheChosenPageIsDrawnByTheWorkerUnderThePolicyAsShipped) {
    test::ScratchFolder dir;
    ASSERT_TRUE(test::run_tool({"/usr/bin/convert", "-size", "64x48", "xc:rgb(200,30,30)", dir / "red.jp2"}).ok());
    // The two pages differ in size and colour, so the checks below can tell which one was drawn.
    test::write_file(dir / "plain.pdf",
                     test::handwritten_pdf({{595, 842, "1 1 1", "Deckblatt"}, {842, 595, "0.2 0.4 0.9", "MMMMMMMMMM"}}));
    ASSERT_TRUE(test::run_tool({"pdftocairo", "-pdf", dir / "plain.pdf", dir / "fonts.pdf"}).ok());
    ASSERT_TRUE(test::run_tool({"pdffonts", dir / "fonts.pdf"}).out.find(" yes ") != std::string::npos) << "font embedded";
    // The image's page joins after cairo, which would have decoded the image and stored it anew.
    test::write_file(dir / "image.pdf",
                     test::handwritten_pdf({{842, 595, "0.2 0.4 0.9", "Bild", test::read_file(dir / "red.jp2")}}));
    // The joined plan has three pages: both of fonts.pdf, then the image's page. That is why the
    // page question is asked with 3 and `readPlan` is later given page 3.
    ASSERT_TRUE(test::run_tool({"qpdf", "--empty", "--pages", dir / "fonts.pdf", dir / "image.pdf", "--", dir / "plan.pdf"}).ok());

    Harness h;
    // The violation listener is registered before the plan is taken, so a block during that work
    // is recorded too. The call gets 120000 ms for all three drawings.
    json r = h.eval(R"JS(
      const app = await import('./app.js');
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(`${e.effectiveDirective} ${e.blockedURI}`));
      const bytes = Uint8Array.from(atob(')JS" + base64(test::read_file(dir / "plan.pdf")) + R"JS('), (c) => c.charCodeAt(0));
      const asked = [];
      const plan = await app.takePlan(new File([bytes], 'Lageplan.pdf'), 'Lageplan.pdf', { choosePage: async (n) => (asked.push(n), 2) });
      // The picture's pixels: the page's colour, the dark bar at its top, the text's dark strokes.
      const look = async (blob) => {
        const bitmap = await createImageBitmap(blob);
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const ctx = canvas.getContext('2d');
        ctx.drawImage(bitmap, 0, 0);
        const at = (fx, fy) => [...ctx.getImageData(Math.floor(fx * bitmap.width), Math.floor(fy * bitmap.height), 1, 1).data.slice(0, 3)];
        const band = ctx.getImageData(0, Math.round(bitmap.height * 0.4), bitmap.width, Math.round(bitmap.height * 0.15)).data;
        let dark = 0;
        for (let i = 0; i < band.length; i += 4) if (band[i] < 60 && band[i + 1] < 60 && band[i + 2] < 60) dark++;
        return { size: [bitmap.width, bitmap.height], middle: at(0.5, 0.8), top: at(0.5, 0.03), text: dark / (band.length / 4),
                 lowerLeft: at(0.25, 0.75) };
      };
      const report = await app.planRaster(plan, 1000);
      const image = await app.readPlan(plan.blob, 'Bild', 3);
      return { asked, page: plan.page, width: plan.width, height: plan.height, type: plan.blob.type,
               picture: await look(plan.picture), report: (await look(report)).size,
               image: (await look(image.picture)).lowerLeft, violations };
    )JS", nullptr, 120000);
    // One entry means the question came once; its value is the page count.
    EXPECT_EQ(r["asked"], json::array({3}));
    EXPECT_EQ(r["page"], 2);
    EXPECT_EQ(r["width"], 842);
    EXPECT_EQ(r["height"], 595);
    EXPECT_EQ(r["type"], "application/pdf");
    // The height follows the page's shape: 2400 * 595 / 842 = 1695.96, so 1696; for the report
    // 1000 * 595 / 842 = 706.7, so 707.
    EXPECT_EQ(r["picture"]["size"], json::array({2400, 1696})) << r.dump();
    EXPECT_EQ(r["report"], json::array({1000, 707}));
    // Compares red, green and blue, each allowed to be off by up to 30.
    auto near = [](const json& got, std::vector<int> want) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i].get<int>() - want[i]) > 30) return false;
        return true;
    };
    // The page's colour scaled to bytes: 0.2, 0.4 and 0.9 times 255 give 51, 102 and about 230.
    EXPECT_TRUE(near(r["picture"]["middle"], {51, 102, 230})) << r["picture"].dump();
    EXPECT_TRUE(near(r["picture"]["top"], {26, 26, 26})) << r["picture"].dump();
    // The share of pixels in the band from 40 % to 55 % of the height whose three channels are all
    // below 60. The background's blue of about 230 keeps it out of the count.
    EXPECT_GT(r["picture"]["text"].get<double>(), 0.03) << r["picture"].dump();
    // An undecoded image would leave the page's blue here, whose red of 51 is far outside the
    // tolerance around 200.
    EXPECT_TRUE(near(r["image"], {200, 30, 30})) << r["image"].dump();
    EXPECT_EQ(r["violations"], json::array());
}

}  // namespace
}  // namespace merkalo
