// The host's reads of a file it announced (handed over, or dropped where the page gets only
// names) in the real web view: a project file that changes while it opens is refused whole, the
// open project stays; many reads at once all arrive whole; the host names the usual causes of a
// failed read in German.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../unit/save_test_support.h"
#include "core/drop_batches.h"
#include "harness.h"
#include "outside_tools.h"
#include "shell/gtk_file_handover.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;

const std::string changed = "Die Datei hat sich während des Öffnens geändert. Bitte versuchen Sie es erneut.";

// The open project, each photo with its caption and the sum of its bytes, and the notification.
const char* state_script = R"JS(
  const app = await import('./app.js');
  const photos = [];
  for (const p of app.state.photos) {
    const bytes = new Uint8Array(await p.blob.arrayBuffer());
    photos.push([p.caption, bytes.reduce((s, b) => s + b, 0)]);
  }
  const bar = document.getElementById('notification');
  return { project: app.header().project, photos, dirty: app.state.dirty,
           notice: bar.hidden ? null : document.getElementById('notification-text').textContent };
)JS";

long byte_sum(const std::string& bytes) {
    long sum = 0;
    for (unsigned char b : bytes) sum += b;
    return sum;
}

void set_project(Harness& h, const std::string& name) {
    h.eval(R"JS(
      const input = document.getElementById('project');
      input.value = )JS" + json(name).dump() + R"JS(;
      input.dispatchEvent(new Event('input', { bubbles: true }));
    )JS");
}

class AnnouncedRead : public ::testing::Test {
protected:
    // Two projects of the same layout (names of the same length, photos of the same size) with
    // photos of other colours, as a file and the file that replaces it.
    static void SetUpTestSuite() {
        dir = new test::ScratchFolder;
        for (const char* colour : {"d04020", "2040d0", "30a050", "e0c010", "808080"})
            ASSERT_TRUE(test::run_tool({"/usr/bin/convert", "-size", "64x48", std::string("xc:#") + colour, "-strip",
                                        "-define", "png:compression-level=0", "-define", "png:compression-filter=0",
                                        "PNG24:" + *dir / (std::string(colour) + ".png")})
                            .ok());
        Harness h;
        FileHandover handover(h.shell());
        auto save = [&](const std::string& name, std::vector<std::string> photos) {
            h.eval("document.getElementById('new').click();");
            handover.hand_over({*dir / photos[0], *dir / photos[1]});
            test::wait_in_page(h, "app.state.photos.length === 2");
            h.eval("const app = await import('./app.js');"
                   "app.state.photos.forEach((p, i) => app.state.setCaption(p, 'Bild ' + (i + 1)));");
            set_project(h, name);
            h.dialog().answer_path(*dir / "saved.merkalobilder");
            h.eval("document.getElementById('save').click();");
            test::wait_in_page(h, "document.getElementById('notification-text').textContent === 'Datei gespeichert.'");
            return test::read_file(*dir / "saved.merkalobilder");
        };
        first = new std::string(save("Brücke Nord", {"d04020.png", "2040d0.png"}));
        second = new std::string(save("Brücke West", {"30a050.png", "e0c010.png"}));
    }
    static void TearDownTestSuite() {
        delete first;
        delete second;
        delete dir;
    }

    static test::ScratchFolder* dir;
    static std::string* first;   // "Brücke Nord"
    static std::string* second;  // "Brücke West", the same length
};
test::ScratchFolder* AnnouncedRead::dir = nullptr;
std::string* AnnouncedRead::first = nullptr;
std::string* AnnouncedRead::second = nullptr;

TEST_F(AnnouncedRead, AProjectFileChangedWhileItOpensIsRefusedAndTheOpenProjectStays) {
    ASSERT_EQ(first->size(), second->size());
    const std::string target = *dir / "Bruecke.merkalobilder";
    const std::string other = *dir / "Bruecke.neu";
    struct Case {
        const char* change;
        std::function<void()> make;
    };
    const Case cases[] = {
        // A sync client or another save puts a new file in its place.
        {"replaced", [&] { ASSERT_EQ(std::rename(other.c_str(), target.c_str()), 0); }},
        // A program writes into the file itself.
        {"written in place", [&] {
             int fd = ::open(target.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, second->data(), second->size(), 0), static_cast<ssize_t>(second->size()));
             ::close(fd);
         }},
    };
    for (const auto& c : cases) {
        Harness h;
        FileHandover handover(h.shell());
        handover.hand_over({*dir / "808080.png"});
        test::wait_in_page(h, "app.state.photos.length === 1");
        set_project(h, "Alt");
        h.eval("(await import('./app.js')).state.markSaved();");
        const json before = h.eval(state_script);

        test::write_file(target, *first);
        test::write_file(other, *second);
        // Older than the change, even on a coarse clock.
        struct timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), past, 0), 0);

        // The change comes after the page has read the file's head and its description.
        const CommandSpec reads = *h.commands().find("drop_read");
        int count = 0;
        h.commands().add("drop_read", {reads.max_body, [&, reads](CommandCall call, ReplyFn reply) {
                                           const json args = json::parse(call.body.begin(), call.body.end(), nullptr, false);
                                           const bool piece = args.is_object() && args.value("what", "") == "piece";
                                           if (piece && ++count == 3) c.make();
                                           reads.run(std::move(call), std::move(reply));
                                       }});
        handover.hand_over({target});
        json after = h.eval(std::string("const page = await import('./app.js');"
                                        "while (page.running || document.getElementById('busy').open ||"
                                        "       (page.header().project === 'Alt' &&"
                                        "        document.getElementById('notification').hidden))"
                                        "  await new Promise((r) => setTimeout(r, 50));") +
                            state_script);
        EXPECT_EQ(after["notice"], changed) << c.change << ": " << after;
        after.erase("notice");
        json kept = before;
        kept.erase("notice");
        EXPECT_EQ(after, kept) << c.change;

        // Once the file stays as it is, it opens: the new file whole.
        h.commands().add("drop_read", reads);
        handover.hand_over({target});
        json again = h.eval("const app = await import('./app.js');"
                            "while (app.running || app.header().project === 'Alt') await new Promise((r) => setTimeout(r, 50));"
                            "return [app.header().project, app.state.photos.length];");
        EXPECT_EQ(again, json::array({"Brücke West", 2})) << c.change;
        json opened = h.eval(state_script);
        EXPECT_EQ(opened["photos"], json::array({json::array({"Bild 1", byte_sum(test::read_file(*dir / "30a050.png"))}),
                                                 json::array({"Bild 2", byte_sum(test::read_file(*dir / "e0c010.png"))})}))
            << c.change;
    }
}

// The page may ask for many pieces at once; the host reads them as room comes free, each whole.
TEST_F(AnnouncedRead, ManyReadsAtOnceAllArriveWholeAndUnknownMembersAreRefusedOrPassedOver) {
    Harness h;
    const std::size_t piece = 16 * 1024 * 1024;
    std::string content(2 * piece + 7, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 13 + i / 4099) & 255);
    const std::string file = *dir / "gross.merkalobilder";
    test::write_file(file, content);
    const std::string batch = std::to_string(h.drops().add({file}));

    // Piece k starts at (k % 17) MiB + k; the page keeps only a checksum of each.
    const int reads = 64;
    json sums = h.eval("const reads = [];"
                       "for (let k = 0; k < " + std::to_string(reads) + "; k++) {"
                       "  reads.push(merkaloHost.invoke('drop_read', { batch: " + batch + ", index: 0, what: 'piece',"
                       "      offset: (k % 17) * 1048576 + k, length: 16777216 }).then((bytes) => {"
                       "    let sum = 0;"
                       "    for (let i = 0; i < bytes.length; i++) sum = (sum * 31 + bytes[i]) >>> 0;"
                       "    return [bytes.length, sum];"
                       "  }));"
                       "}"
                       "return await Promise.all(reads);",
                       nullptr, 300000);
    ASSERT_EQ(sums.size(), static_cast<std::size_t>(reads));
    for (int k = 0; k < reads; ++k) {
        const std::size_t from = static_cast<std::size_t>(k % 17) * 1048576 + k;
        const std::size_t length = std::min(piece, content.size() - from);
        std::uint32_t sum = 0;
        for (std::size_t i = from; i < from + length; ++i) sum = sum * 31 + static_cast<unsigned char>(content[i]);
        EXPECT_EQ(sums[k], json::array({length, sum})) << "piece " << k;
    }

    auto invoke = [&](const std::string& command, const std::string& args) {
        return h.settle("merkaloHost.invoke('" + command + "', " + args + ")");
    };
    auto text = [](const std::string& t) { return json{{"ok", false}, {"string", true}, {"error", t}}; };
    EXPECT_EQ(invoke("drop_read", "{batch: " + batch + ", index: 0, what: 'piece', offset: 0, length: 4, path: '/etc/passwd'}"),
              text("Ungültige Angaben für „drop_read“: Die Angabe „path“ ist unbekannt."));
    EXPECT_EQ(invoke("drop_read", "{batch: " + batch + ", index: 0, what: 'size', offset: 0}"),
              text("Ungültige Angaben für „drop_read“: Die Angabe „offset“ ist unbekannt."));
    // A whole read passes over members it does not read: it answers for the announced file (too
    // large for a photo), never for the path.
    EXPECT_EQ(invoke("drop_read", "{batch: " + batch + ", index: 0, path: '/etc/passwd'}"), text("Bild größer als 32 MiB."));
}

// The host's reasons end in German for the usual causes; a FIFO is refused without waiting.
TEST_F(AnnouncedRead, FailedReadsNameTheirCauseInGerman) {
    Harness h;
    const std::string fifo = *dir / "warteschlange.merkalobilder";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string gone = std::to_string(h.drops().add({*dir / "weg.jpg"}));
    const std::string pipe = std::to_string(h.drops().add({fifo}));
    const std::pair<std::string, std::string> cases[] = {
        {"merkaloHost.invoke('drop_read', {batch: " + gone + ", index: 0, what: 'size'})",
         "Datei nicht lesbar: Datei oder Ordner nicht gefunden."},
        {"merkaloHost.invoke('drop_read', {batch: " + gone + ", index: 0})",
         "Bild nicht lesbar: Datei oder Ordner nicht gefunden."},
        {"merkaloHost.invoke('drop_read', {batch: " + pipe + ", index: 0, what: 'piece', offset: 0, length: 16})",
         "Datei nicht lesbar: Das ist keine gewöhnliche Datei."},
        {"merkaloHost.invoke('drop_read', {batch: " + pipe + ", index: 0})",
         "Bild nicht lesbar: Das ist keine gewöhnliche Datei."},
    };
    for (const auto& [call, reason] : cases)
        EXPECT_EQ(h.settle(call), json({{"ok", false}, {"string", true}, {"error", reason}})) << call;

    // As the user reads it: a project file handed over that is gone by then.
    FileHandover handover(h.shell());
    handover.hand_over({*dir / "weg.merkalobilder"});
    EXPECT_EQ(test::wait_in_page(h, "!document.getElementById('notification').hidden &&"
                                    " document.getElementById('notification-text').textContent"),
              "Datei nicht lesbar: Datei oder Ordner nicht gefunden.");
    ::unlink(fifo.c_str());
}

}  // namespace
}  // namespace merkalo
