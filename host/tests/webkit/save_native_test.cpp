// Saving through the interface's native target in the real web view: the page's writeTo, the
// bridge, the save commands and the file on disk.
#include <gtest/gtest.h>

#include <string>

#include "../unit/save_test_support.h"
#include "harness.h"

namespace merkalo {
namespace {

using test::Harness;
using test::read_file;
using test::temp_files;
using json = nlohmann::json;

constexpr std::size_t MiB = 1024 * 1024;

// Writes "%PDF-1.6\n", blocks of `sizes` filled with a position pattern, then `end`, through
// the page's writeTo; yields the status or the failure's name and message.
std::string save_script(const std::string& sizes, const std::string& end) {
    // Both arguments are pasted into the script as source: `sizes` as an array literal, `end`
    // inside a single-quoted string. Newlines in `end` therefore have to arrive as backslash and
    // n, and a quote would end the string early. `at` starts at 9, the length of the header line,
    // so the pattern counts from the start of the file.
    return R"JS(
      const { writeTo, Notice } = await import('./app.js');
      const text = (s) => new TextEncoder().encode(s);
      try {
        return await writeTo('pdf', async (write) => {
          await write(text('%PDF-1.6\n'));
          let at = 9;
          for (const n of )JS" + sizes + R"JS() {
            const block = new Uint8Array(n);
            for (let i = 0; i < n; i++) block[i] = ((at + i) * 31 + ((at + i) >> 12)) & 255;
            at += n;
            await write(block);
          }
          await write(text(')JS" + end + R"JS('));
        });
      } catch (e) {
        return (e instanceof Notice ? 'Notice: ' : 'Error: ') + e.message;
      }
    )JS";
}

// Takes `end` with real newlines, unlike save_script. The first pattern byte sits at 9: 9 * 31 =
// 279, and 279 & 255 = 23. The shifted term changes the pattern every 4096 bytes, because at * 31
// alone would repeat every 256.
std::string expected_file(const std::vector<std::size_t>& sizes, const std::string& end) {
    std::string out = "%PDF-1.6\n";
    for (std::size_t n : sizes) {
        for (std::size_t i = 0; i < n; ++i) {
            // Read before the push, so it is the file offset of the byte about to be added, header
            // included.
            std::size_t at = out.size();
            out.push_back(static_cast<char>((at * 31 + (at >> 12)) & 255));
        }
    }
    return out + end;
}

class SaveNative : public ::testing::Test {
protected:
    // Belongs to the fixture, so each test starts with its own folder, and the folder outlives the
    // Harness local to the test body.
    test::ScratchFolder dir;
};

TEST_F(SaveNative, BlocksOfAnySizeArriveInOrderByteForByte) {
    Harness h;
    // An existing target, so the save has to replace content and not just create a file.
    test::write_file(dir / "report.pdf", "old");
    h.dialog().answer_path(dir / "report.pdf");
    // One block beyond the 16 MiB buffer, others that fill and overflow it.
    const std::vector<std::size_t> sizes{MiB, 20 * MiB + 5, 3 * MiB, 15 * MiB, 2 * MiB, 7};
    // The literal repeats `sizes` in bytes, for example 20 * 1048576 + 5 = 20971525; change both
    // together.
    EXPECT_EQ(h.eval(save_script("[1048576, 20971525, 3145728, 15728640, 2097152, 7]", "\\n%%EOF\\n")),
              "Datei gespeichert.");
    std::string written = read_file(dir / "report.pdf");
    std::string expected = expected_file(sizes, "\n%%EOF\n");
    ASSERT_EQ(written.size(), expected.size());
    // Compared as a bool, so a mismatch doesn't print two strings of about 43 MB.
    EXPECT_TRUE(written == expected) << "the file differs from what the page wrote";
    EXPECT_TRUE(temp_files(dir.path()).empty());
    ASSERT_EQ(h.dialog().requests().size(), 1u);
    EXPECT_EQ(h.dialog().requests()[0].title, "PDF-Protokoll speichern");
}

// "Speichern" of a project: the file holds exactly the bytes the project writer gives, with the
// photos read ahead, sent without a copy and let go as they go out.
TEST_F(SaveNative, AProjectReachesTheFileAsTheWriterWritesIt) {
    Harness h;
    h.dialog().answer_path(dir / "Projekt.merkalobilder");
    // The writer runs twice on the same project: once into `parts`, copying each block so that
    // later reuse of its buffer can't alter it, and once through writeTo. The expected bytes
    // return as base64 because the result is JSON, and the text is built in pieces of 32768 since
    // spreading millions of arguments into one call would fail.
    json out = h.eval(R"JS(
      const app = await import('./app.js');
      const made = (n, seed, type) => {
        const b = new Uint8Array(n);
        for (let i = 0; i < n; i++) b[i] = (i * 131 + seed * 17 + (i >> 9)) & 255;
        return new Blob([b], { type });
      };
      // Below the size sent on its own, above it, and above the buffer.
      const sizes = [300000, 1048576, 2500000, 17000000, 40];
      const project = {
        header: { project: 'Großprojekt', location: 'Köln', date: '2026-12-14', author: 'Jörg' },
        logo: { blob: made(5000, 99, 'image/png') },
        options: { perPage: 4, quality: 'standard' },
        photos: sizes.map((n, i) => ({ blob: made(n, i, 'image/jpeg'), caption: 'Foto ' + i, date: '', marks: [], turn: 0 })),
      };
      const parts = [];
      await app.writeProject(app.prepareManifest(project), async (b) => { parts.push(b.slice()); });
      const expected = new Uint8Array(await new Blob(parts).arrayBuffer());
      const status = await app.writeTo('merkalobilder', (write) => app.writeProject(app.prepareManifest(project), write));
      let text = '';
      for (let at = 0; at < expected.length; at += 32768) text += String.fromCharCode(...expected.subarray(at, at + 32768));
      return { status, expected: btoa(text) };
    )JS", nullptr, 300000);
    EXPECT_EQ(out["status"], "Datei gespeichert.");
    gchar* decoded = nullptr;
    gsize length = 0;
    decoded = reinterpret_cast<gchar*>(g_base64_decode(out["expected"].get<std::string>().c_str(), &length));
    // Built with the explicit length, as the data may contain zero bytes; the string holds its own
    // copy, so the decoded buffer can be freed.
    std::string expected(decoded, length);
    g_free(decoded);
    // The photos alone come to 20,848,616 bytes, so an empty or cut-off expectation can't make the
    // comparison pass.
    ASSERT_GT(expected.size(), 20'000'000u);
    std::string written = read_file(dir / "Projekt.merkalobilder");
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "the file differs from what the writer gave";
    EXPECT_TRUE(temp_files(dir.path()).empty());
}

TEST_F(SaveNative, RefusalsReachThePageAsTheirGermanText) {
    Harness h;
    test::write_file(dir / "report.pdf", "old");
    // An empty `answer` stands for cancelling the dialog. That outcome has no "Notice: " prefix
    // because writeTo returns it as a status instead of throwing.
    struct Case {
        std::string answer, end, outcome;
    } cases[] = {
        {dir / "report.txt", "\\n%%EOF\\n", "Notice: Bitte verwenden Sie die Dateiendung .pdf."},
        {dir / "missing/report.pdf", "\\n%%EOF\\n", "Notice: Zielordner nicht zugänglich: Datei oder Ordner nicht gefunden."},
        {dir / "report.pdf", "\\nkein Ende", "Notice: Datei unvollständig oder falscher Dateityp. Bitte erneut erstellen."},
        {"", "", "Speichern abgebrochen."},
    };
    // One Harness serves every case, so a refused save must also leave the next one able to start.
    for (const auto& c : cases) {
        if (c.answer.empty()) {
            h.dialog().answer_cancel();
        } else {
            h.dialog().answer_path(c.answer);
        }
        std::string outcome = h.eval(save_script("[100]", c.end)).get<std::string>();
        EXPECT_EQ(outcome, c.outcome) << c.answer;
        // Matters most for the third case, where the chosen path is this very file and only its
        // content is refused.
        EXPECT_EQ(read_file(dir / "report.pdf"), "old");
        EXPECT_TRUE(temp_files(dir.path()).empty());
    }
}

TEST_F(SaveNative, ExitWithAnOpenSessionLeavesNoTemporaryFile) {
    Harness h;
    h.dialog().answer_path(dir / "report.pdf");
    // Calls the bridge directly, since writeTo would go on to finish the save; here the session
    // stays open after one chunk.
    EXPECT_EQ(h.eval("await merkaloHost.invoke('save_begin', {kind: 'pdf'});"
                     "return await merkaloHost.invoke('save_chunk', new TextEncoder().encode('%PDF-1.6'));"),
              nullptr);
    // Shows that there is a temporary file to remove; without it the check after the exit handler
    // could pass for nothing.
    EXPECT_EQ(temp_files(dir.path()).size(), 1u);
    h.run_exit_handler();
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "report.pdf"));
}

}  // namespace
}  // namespace merkalo
