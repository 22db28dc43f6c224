// The picture pool in the web view users get: its workers start and can draw, and the report and
// the thumbnails come out the same bytes with four workers, one, or none.
#include <gtest/gtest.h>

#include "harness.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;

// The same six files go through the page with no worker, one and four, and the round without
// workers is the reference. The files are made once, before the rounds, so each round starts from
// identical bytes, and the photos are removed and added again so that each round has its own
// thumbnails. Marks on every second photo and a turn on the fourth bring those paths into the
// report as well.
TEST(PicturePool, WorkersDrawTheSameReportAndThumbnailsAsThePageAlone) {
    Harness h;
    json r = h.eval(R"JS(
      const app = await import('./app.js');
      const pdf = await import('./pdf.js');
      // Photos made here: blocks of colour with noise, one stored sideways with its tag.
      const photo = async (w, h, seed, type) => {
        const c = new OffscreenCanvas(w, h);
        const ctx = c.getContext('2d');
        for (let y = 0; y < h; y += 50) for (let x = 0; x < w; x += 50) {
          ctx.fillStyle = `rgb(${(x * 7 + seed * 40) % 256}, ${(y * 5 + seed * 90) % 256}, ${(x + y + seed * 13) % 256})`;
          ctx.fillRect(x, y, 50, 50);
        }
        const blob = await c.convertToBlob({ type, quality: 0.9 });
        c.width = c.height = 0;
        return blob;
      };
      const files = [];
      for (let i = 0; i < 6; i++) {
        const blob = await photo(i % 2 ? 1200 : 1800, i % 2 ? 1800 : 1200, i, i === 4 ? 'image/png' : 'image/jpeg');
        files.push(new File([blob], `foto-${i + 1}.${i === 4 ? 'png' : 'jpg'}`));
      }
      const marks = [
        { type: 'arrow', color: 'red', x1: 0.1, y1: 0.1, x2: 0.45, y2: 0.4 },
        { type: 'label', color: 'yellow', x1: 0.35, y1: 0.75, x2: 0.2, y2: 0.95, text: 'Riss – 3 mm' },
      ];
      const digest = async (bytes) => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)), (b) => b.toString(16).padStart(2, '0')).join('');
      const out = {};
      for (const workers of [0, 1, 4]) {
        await app.pictureWorkers(workers);
        for (const item of [...app.state.photos]) app.state.remove(item);
        await app.addPhotos(files);
        const thumbs = [];
        for (const item of app.state.photos) thumbs.push(await digest(await item.thumb.arrayBuffer()));
        const renderer = await app.reportRenderer();
        const photos = app.state.photos.map((item, i) => ({ blob: item.blob, marks: i % 2 ? [] : marks, caption: item.name, date: item.date, turn: i === 3 ? 1 : 0 }));
        const chunks = [];
        await pdf.createPDF({ project: 'Prüfung', photos, perPage: 4, quality: 'standard' }, async (b) => { chunks.push(b.slice()); }, undefined, renderer);
        out[workers] = { atOnce: renderer.atOnce, photos: app.state.photos.length, thumbs, report: await digest(await new Blob(chunks).arrayBuffer()) };
      }
      return out;
    )JS", nullptr, 300000);
    // The number for four workers is not fixed below, so the log shows what it was.
    std::printf("jobs at once with 0, 1, 4 workers: %s, %s, %s\n", r["0"]["atOnce"].dump().c_str(),
                r["1"]["atOnce"].dump().c_str(), r["4"]["atOnce"].dump().c_str());
    EXPECT_EQ(r["0"]["atOnce"], 1);
    // Workers started and answered that they can draw: one job each under way, and one waiting.
    EXPECT_EQ(r["1"]["atOnce"], 2);
    // By the rule above four workers could reach 5. The test asks only for more than the 2 that a
    // single worker gives.
    EXPECT_GT(r["4"]["atOnce"].get<int>(), 2);
    // Without this count, empty thumbnail lists would compare equal and prove nothing.
    EXPECT_EQ(r["0"]["photos"], 6);
    // The page's numeric keys arrive as strings in the JSON. The values are SHA-256 digests, so a
    // single differing byte in a thumbnail or the report fails the comparison.
    for (const char* n : {"1", "4"}) {
        EXPECT_EQ(r[n]["thumbs"], r["0"]["thumbs"]) << n << " workers";
        EXPECT_EQ(r[n]["report"], r["0"]["report"]) << n << " workers";
    }
}

}  // namespace
}  // namespace merkalo
