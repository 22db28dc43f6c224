// The export commands as the page calls them: main window only, their arguments checked, a photo
// copied by the host from its chosen file or sent in blocks, then SHA256SUMS.
#include "core/export_commands.h"

#include <string>

#include <gtest/gtest.h>

#include "core/sha256.h"

#include "save_test_fakes.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

using test::describe;
using test::json_call;
using test::raw_call;
using test::read_file;
using test::start;
using test::write_file;

// The hash as hex text, the form used both for a photo's fingerprint and in SHA256SUMS.
std::string sha256_of(const std::string& bytes) {
    Sha256 hash;
    hash.update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return hash.hex();
}

// Wires the real command table, sessions and thread pool to a folder dialog with a prepared
// answer. GoogleTest builds a new fixture for each test, so no export or chosen file carries over.
// Members are destroyed in reverse order, so the table and the pool go before the dialog, sessions
// and chosen files that the commands were registered with.
class ExportCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_export_commands(table, exports, dialog, chosen, pool);
        dialog.answer_path(out.path());
    }
    // Waits for the reply, so commands that work on the pool can be tested one after another.
    std::string call(CommandCall c) { return describe(start(table, std::move(c)).get()); }
    // Announces a photo with its true size and fingerprint. The place is pasted in before the
    // closing brace and must therefore begin with a comma; the name is not escaped and must be
    // plain.
    std::string photo(const std::string& name, const std::string& bytes, const std::string& place = "") {
        return call(json_call("export_photo", R"({"name":")" + name + R"(","size":)" + std::to_string(bytes.size()) +
                                                  R"(,"fingerprint":")" + sha256_of(bytes) + "\"" + place + "}"));
    }

    test::ScratchFolder dir, out;
    test::ScriptedFolderDialog dialog;
    ExportSessions exports;
    ChosenFiles chosen;
    test::ThreadPool pool;
    CommandTable table;
};

TEST_F(ExportCommandsTest, ChosenPhotosAreCopiedByTheHostTheOthersComeInBlocks) {
    // The photo lies inside a larger file: four bytes of "KOPF" come first, hence offset 4, and
    // its size of 11 ends the copy before "ENDE".
    write_file(dir / "projekt", "KOPF" "erstes Foto" "ENDE");
    const auto choice = chosen.add({{dir / "projekt", *stamp_of_path(dir / "projekt")}});
    ASSERT_EQ(call(json_call("export_begin", "{}")), "true");
    const std::string place = R"(,"choice":)" + std::to_string(choice) + R"(,"index":0,"offset":4)";
    // A name as the answer means the host has already copied the photo. "false" on the next line
    // means that the bytes must follow in blocks.
    EXPECT_EQ(photo("eins.jpg", "erstes Foto", place), "\"eins.jpg\"");
    EXPECT_EQ(photo("zwei.png", "zweites Foto"), "false");
    EXPECT_EQ(call(raw_call("export_block", "zweites ")), "null");
    EXPECT_EQ(call(raw_call("export_block", "Foto")), "null");
    // The blocks hold 8 and 4 bytes, which makes the 12 announced; the photo gets its name as the
    // answer only now.
    EXPECT_EQ(call(json_call("export_photo_end", "{}")), "\"zwei.png\"");
    EXPECT_EQ(call(json_call("export_finish", "{}")), R"x({"photos":2,"sums":"SHA256SUMS"})x");
    EXPECT_EQ(read_file(out / "eins.jpg"), "erstes Foto");
    // One line per photo in export order: hash, two spaces, name, the layout that sha256sum reads.
    EXPECT_EQ(read_file(out / "SHA256SUMS"),
              sha256_of("erstes Foto") + "  eins.jpg\n" + sha256_of("zweites Foto") + "  zwei.png\n");
}

// No export is begun here, so the last case, whose arguments are all valid, gets as far as the
// check for an active export. The ones before it must be stopped earlier by the window, the kind
// of body or the arguments.
TEST_F(ExportCommandsTest, CallsThatDoNotFitAreRefused) {
    const std::string fp = sha256_of("Foto");
    struct Case {
        CommandCall call;
        std::string reply;
    } cases[] = {
        {json_call("export_begin", "{}", false), "error: Speichern ist nur im Hauptfenster möglich."},
        {json_call("export_photo", R"({"name":"a.jpg","size":4,"fingerprint":")" + fp + "\"}", false),
         "error: Speichern ist nur im Hauptfenster möglich."},
        {raw_call("export_block", "Foto", false), "error: Speichern ist nur im Hauptfenster möglich."},
        {json_call("export_begin", R"({"x":1})"), "error: Ungültige Exportanfrage."},
        {json_call("export_finish", "[]"), "error: Ungültige Exportanfrage."},
        {json_call("export_block", "{}"), "error: Die Dateidaten wurden nicht als Binärdaten übertragen."},
        {json_call("export_photo", R"({"name":"a.jpg","size":-4,"fingerprint":")" + fp + "\"}"), "refused"},
        {json_call("export_photo", R"({"name":"a.jpg","size":4,"fingerprint":")" + fp + R"(","path":"/etc"})"), "refused"},
        {json_call("export_photo", R"({"name":"a.jpg","size":4,"fingerprint":")" + fp + "\"}"),
         "error: Kein Export aktiv. Bitte erneut exportieren."},
    };
    for (auto& c : cases) {
        // The call is passed as a copy because the failure message still reads its body. "refused"
        // in a case stands for any text after that prefix, while the other replies must match in
        // full.
        const std::string reply = call(c.call);
        if (c.reply == "refused") EXPECT_TRUE(reply.starts_with("refused: ")) << c.call.body.size() << reply;
        else EXPECT_EQ(reply, c.reply);
    }
    // Neither of the two refused export_begin calls may have brought up the folder dialog.
    EXPECT_TRUE(dialog.titles.empty());
}

}  // namespace
}  // namespace merkalo
