// The shell's reader of request bodies, through the real bridge: a body up to the command's
// limit arrives whole and byte for byte, one beyond it arrives as none at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../unit/save_test_support.h"
#include "harness.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;

// Over the size from which block storage is reused, so that reuse is part of what is read.
constexpr std::size_t kLimit = 5 << 20;

std::uint32_t digest(const BodyBytes& body) {
    std::uint32_t d = 0;
    for (std::uint8_t b : body) d = d * 31 + b;
    return d;
}

TEST(BodyReader, UpToTheLimitWholeBeyondItNothing) {
    test::Harness h;
    CommandSpec inspect;
    inspect.max_body = kLimit;
    inspect.run = [](CommandCall call, ReplyFn reply) {
        reply(CommandReply::value(
            {{"size", call.body.size()}, {"over", call.body_over_limit}, {"digest", digest(call.body)}}));
    };
    h.commands().add("save_chunk", inspect);

    // Each body has its own bytes: storage reused from an earlier one must not show through.
    const std::size_t sizes[] = {0, 1, 4096, kLimit - 1, kLimit, kLimit + 1, 3 * kLimit + 5, kLimit, 7, kLimit};
    int seed = 0;
    for (std::size_t size : sizes) {
        ++seed;
        json seen = h.eval("const n = " + std::to_string(size) + ", seed = " + std::to_string(seed) + R"JS(;
          const bytes = new Uint8Array(n);
          let digest = 0;
          for (let i = 0; i < n; i++) {
            bytes[i] = (i * 7 + seed * 13 + (i >> 12)) & 255;
            digest = (Math.imul(digest, 31) + bytes[i]) >>> 0;
          }
          const got = await merkaloHost.invoke('save_chunk', bytes);
          return { got, sent: { size: n, over: false, digest } };
        )JS");
        json expected = size <= kLimit ? seen["sent"] : json{{"size", 0}, {"over", true}, {"digest", 0}};
        EXPECT_EQ(seen["got"], expected) << size << " bytes";
    }
}

// The place of a block reaches the command as the page gave it, and only when it gave one; blocks
// sent together each arrive with their own.
TEST(BodyReader, ABlocksPlaceArrivesWithIt) {
    test::Harness h;
    CommandSpec inspect;
    inspect.max_body = kLimit;
    inspect.run = [](CommandCall call, ReplyFn reply) {
        reply(CommandReply::value({{"size", call.body.size()}, {"at", call.block_offset}}));
    };
    h.commands().add("save_chunk", inspect);
    json seen = h.eval(R"JS(
      const sent = [[100, undefined], [1 << 20, 0], [3, 1 << 20], [kilo(2), 9007199254740991]];
      function kilo(n) { return n * 1024; }
      return await Promise.all(sent.map(([n, at]) => merkaloHost.invoke('save_chunk', new Uint8Array(n), at)));
    )JS");
    EXPECT_EQ(seen, json::parse(R"([{"size":100,"at":""},{"size":1048576,"at":"0"},{"size":3,"at":"1048576"},
                                    {"size":2048,"at":"9007199254740991"}])"));
}

// A block over 64 MiB ends the save with its text however it comes: withheld by the page's
// bridge with its length declared, or sent whole by a script of its own and counted.
TEST(BodyReader, OversizedBlocksAreRefusedByTheirDeclaredOrCountedLength) {
    test::ScratchFolder dir;
    Harness h;
    h.dialog().answer_path(dir / "report.pdf");
    const std::string over = std::to_string(64 * 1024 * 1024 + 1);
    struct Case {
        const char* name;
        std::string send;
    } cases[] = {
        {"through the bridge", "return await merkaloHost.invoke('save_chunk', new Uint8Array(" + over + "));"},
        {"counted", "return await post(new Uint8Array(" + over + "), {});"},
        // The declared length decides alone; a false one does not let a large body pass.
        {"declared, no body", "return await post(undefined, {'X-Withheld-Length': '" + over + "'});"},
        {"declared, small body", "return await post(new TextEncoder().encode('%PDF-1.6\\n'), {'X-Withheld-Length': '" + over + "'});"},
        {"declared small, counted", "return await post(new Uint8Array(" + over + "), {'X-Withheld-Length': '9'});"},
    };
    for (const auto& c : cases) {
        json outcome = h.eval(R"JS(
          const post = async (body, extra) => {
            const r = await fetch('ipc://localhost/save_chunk', { method: 'POST', body,
                                  headers: { 'Content-Type': 'application/octet-stream', ...extra } });
            if (r.status !== 200) throw await r.text();
            return null;
          };
          await merkaloHost.invoke('save_begin', {kind: 'pdf'});
          await merkaloHost.invoke('save_chunk', new TextEncoder().encode('%PDF-1.6\n'));
          let refusal = null;
          try { await (async () => {)JS" + c.send + R"JS(})(); } catch (e) { refusal = String(e); }
          let after = null;
          try { await merkaloHost.invoke('save_chunk', new Uint8Array(1)); } catch (e) { after = String(e); }
          return { refusal, after };
        )JS");
        EXPECT_EQ(outcome, (json{{"refusal", "Ungültiger Datenblock."},
                                 {"after", "Kein Speichervorgang aktiv. Bitte erneut speichern."}}))
            << c.name;
        EXPECT_TRUE(test::temp_files(dir.path()).empty()) << c.name;
    }
}

}  // namespace
}  // namespace merkalo
