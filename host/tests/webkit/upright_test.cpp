// Upright decoding in the web view users get: every orientation of JPEG, PNG and WebP comes out
// pixel for pixel as the upright original, and thumbnails take the JPEG-on-white path where the
// engine cannot encode WebP.
#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "harness.h"

namespace merkalo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::Harness;

// This file lies at host/tests/webkit/ in the source tree.
fs::path source_root() { return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path(); }

std::string read_bytes(const fs::path& file) {
    // Binary mode and stream buffer iterators keep every byte, whitespace included. A file that
    // cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The test images, made by ImageMagick and exiftool through the shared fixture script.
class UprightTest : public testing::Test {
protected:
    // Runs once before the first test of the suite. The images, their manifest and the one Harness
    // are shared through static pointers, so a test must not change them in a way the next would
    // notice.
    static void SetUpTestSuite() {
        // g_mkdtemp writes the final name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/merkalo-upright-XXXXXX";
        dir = new fs::path(g_mkdtemp(pattern));
        std::string script = (source_root() / "tests/fixtures/make-upright-set.mjs").string();
        std::string folder = dir->string();
        // The array borrows the text of script and folder, which must live until the spawn
        // returns, and it needs the closing nullptr.
        const gchar* argv[] = {"node", script.c_str(), folder.c_str(), nullptr};
        gint status = -1;
        GError* error = nullptr;
        gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                    nullptr, nullptr, &status, &error);
        if (!ran) g_error_free(error);
        // A true ran only means that node was started. The wait status tells whether the script
        // ended with exit code 0. The check stands before the manifest is read, as a failed run
        // may not have left one.
        ASSERT_TRUE(ran && g_spawn_check_wait_status(status, nullptr)) << "could not make the test images";
        manifest = new json(json::parse(read_bytes(*dir / "manifest.json")));
        files = new json(json::object());
        for (const auto& m : *manifest) {
            std::string name = m["name"];
            std::string bytes = read_bytes(*dir / name);
            // JSON cannot hold arbitrary bytes, so the images travel to the page as base64, and
            // blobOf turns them back.
            gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
            (*files)[name] = b64;
            g_free(b64);
        }
        h = new Harness();
    }
    static void TearDownTestSuite() {
        // Also runs when the setup stopped early. Deleting a null pointer does nothing, but dir is
        // dereferenced for remove_all and so needs its check.
        delete h;
        if (dir) fs::remove_all(*dir);
        delete dir;
        delete manifest;
        delete files;
    }

    // Page script prelude: the images as Blobs made in the page, and a pixel reader.
    static std::string prelude() {
        // JSON text is valid as a JavaScript expression, so both objects can be pasted in as
        // constants. The pixel reader sets its canvas to size zero to let go of the memory early;
        // the data already read is a copy and stays valid.
        return "const manifest = " + manifest->dump() + ";\nconst files = " + files->dump() + ";\n" + R"JS(
          const blobOf = (b64) => new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))]);
          const pixels = (bitmap) => {
            const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
            const ctx = canvas.getContext('2d');
            ctx.drawImage(bitmap, 0, 0);
            const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
            canvas.width = canvas.height = 0;
            return data;
          };
        )JS";
    }

    static Harness* h;
    static fs::path* dir;
    static json* manifest;
    static json* files;
};
// The null start values are what lets TearDownTestSuite run safely after a setup that failed
// halfway.
Harness* UprightTest::h = nullptr;
fs::path* UprightTest::dir = nullptr;
json* UprightTest::manifest = nullptr;
json* UprightTest::files = nullptr;

TEST_F(UprightTest, EveryOrientationGivesTheUprightOriginal) {
    // The wanted pixels come either from the manifest as raw RGBA or from decoding the image named
    // in expect.like, which is kept so that it is decoded only once. The loop runs over the wanted
    // length only, so a result of another length is reported as -1 and cannot pass as 0
    // differences.
    json result = h->eval(prelude() + R"JS(
      const { displayBitmap } = await import('./image-meta.js');
      const reference = {};
      const out = [];
      for (const m of manifest) {
        const bitmap = await displayBitmap(blobOf(files[m.name]));
        const size = [bitmap.width, bitmap.height];
        const got = pixels(bitmap);
        bitmap.close();
        let want;
        if (m.expect.rgba) {
          want = Uint8Array.from(atob(m.expect.rgba), (c) => c.charCodeAt(0));
        } else {
          if (!reference[m.expect.like]) {
            const b = await displayBitmap(blobOf(files[m.expect.like]));
            reference[m.expect.like] = pixels(b);
            b.close();
          }
          want = reference[m.expect.like];
        }
        let differing = 0;
        for (let i = 0; i < want.length; i++) if (got[i] !== want[i]) differing++;
        out.push({ name: m.name, size, differing: got.length === want.length ? differing : -1 });
      }
      // For the record: what this engine's decoder does with orientation on its own.
      const plain = {};
      for (const name of ['jpeg-6.jpg', 'png-6.png', 'webp-6.webp']) {
        const b = await createImageBitmap(blobOf(files[name]));
        plain[name] = [b.width, b.height];
        b.close();
      }
      return { out, plain };
    )JS");
    // A result is pushed for each manifest entry, so the counts must agree before the single
    // results mean anything.
    ASSERT_EQ(result["out"].size(), manifest->size());
    for (const auto& r : result["out"]) {
        EXPECT_EQ(r["size"], json::array({48, 32})) << r["name"];
        EXPECT_EQ(r["differing"], 0) << r["name"];
    }
    // The plain decoder's sizes are only recorded. Nothing is expected of them, since engines may
    // differ here.
    RecordProperty("plain_decoder_sizes", result["plain"].dump());
    std::printf("decoder on its own (stored 32 x 48, upright 48 x 32): %s\n", result["plain"].dump().c_str());
}

TEST_F(UprightTest, ThumbnailsAreJpegOnWhiteWhereWebPCannotBeEncoded) {
    // The probe asks for WebP and looks at the type it gets, because convertToBlob falls back to
    // PNG for a type it cannot encode. The pixel reader counts 4 bytes per pixel, row by row:
    // at(11, 3) in a 48 wide image starts at (3 * 48 + 11) * 4 = 620.
    json r = h->eval(prelude() + R"JS(
      const app = await import('./app.js');
      // png-6.png: upright 48 x 32, its top left block transparent.
      const item = await app.makePhoto(blobOf(files['png-6.png']));
      const probe = new OffscreenCanvas(1, 1);
      const webp = await probe.convertToBlob({ type: 'image/webp', quality: 0.88 });
      const bitmap = await createImageBitmap(item.thumb);
      const size = [bitmap.width, bitmap.height];
      const px = pixels(bitmap);
      bitmap.close();
      const at = (x, y) => Array.from(px.subarray((y * size[0] + x) * 4, (y * size[0] + x) * 4 + 4));
      return { webp: webp.type, thumb: item.thumb.type, blob: item.blob.type, date: item.date, size,
               transparent: at(3, 3), opaque: at(11, 3) };
    )JS");
    std::printf("webp encoder gives %s; thumbnail %s\n", r["webp"].get<std::string>().c_str(), r["thumb"].get<std::string>().c_str());
    // The photo itself keeps its PNG type; only the thumbnail is encoded anew.
    EXPECT_EQ(r["blob"], "image/png");
    EXPECT_EQ(r["size"], json::array({48, 32}));
    EXPECT_EQ(r["date"], "2022-08-08");
    if (r["webp"] == "image/webp") {
        EXPECT_EQ(r["thumb"], "image/webp");
    } else {
        EXPECT_EQ(r["thumb"], "image/jpeg");
        // JPEG is lossy, so white is accepted from 248 up instead of exactly 255.
        for (int c = 0; c < 3; c++) EXPECT_GE(r["transparent"][c].get<int>(), 248) << r.dump();
        // Block (1, 0) of the pattern: (73, 40, 89), within JPEG's error.
        int want[] = {73, 40, 89};
        // A margin of 8 lets the first channel lie between 65 and 81, for example.
        for (int c = 0; c < 3; c++) EXPECT_NEAR(r["opaque"][c].get<int>(), want[c], 8) << r.dump();
    }
    // Checked for both encoders: the corner that is transparent in the source must be opaque in
    // the thumbnail.
    EXPECT_EQ(r["transparent"][3], 255);
}

}  // namespace
}  // namespace merkalo
