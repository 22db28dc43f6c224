// save_copy puts a chosen file's bytes at their place in the save, only while the file is as
// chosen; a malformed copy ends the session; a saved project becomes the newest choice.
#include "core/chosen_commands.h"
#include "core/save_commands.h"

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/host_texts.h"

#include "save_test_fakes.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

using test::block_at;
using test::describe;
using test::json_call;
using test::raw_call;
using test::read_file;
using test::start;
using test::write_file;

// The reply to a block once its session has ended, in the form describe() gives an error.
const std::string kNoSession = "error: Kein Speichervorgang aktiv. Bitte erneut speichern.";

// offset and length select bytes within the chosen file, while at is their place in the file being
// saved. The index is fixed at 0 because the fixture's choice holds a single file.
CommandCall copy(std::uint32_t choice, std::uint64_t offset, std::uint64_t length, std::uint64_t at) {
    return json_call("save_copy", nlohmann::json{{"choice", choice}, {"index", 0}, {"offset", offset},
                                                 {"length", length}, {"at", at}}.dump());
}

// The work runs at once on the calling thread: blocks that must wait are kept by the session, so
// nothing here blocks.
class InlinePool : public WorkerPool {
public:
    void post(std::function<void()> work) override { work(); }
};

class ChosenCommandsTest : public ::testing::Test {
protected:
    // The photo must be written before it is stamped, since the stamp is dereferenced unchecked.
    // Both sets of commands are registered with the same sessions object, which is how save_copy
    // reaches the save that save_begin opened.
    void SetUp() override {
        ::umask(022);
        register_save_commands(table, sessions, dialog, pool);
        register_chosen_commands(table, sessions, chosen, pool);
        write_file(dir / "foto.jpg", "0123456789");
        choice = chosen.add({{dir / "foto.jpg", *stamp_of_path(dir / "foto.jpg")}});
        dialog.answer_path(dir / "out.pdf");
    }
    // Waits for the reply, so it suits only calls that can be answered at once. A block sent ahead
    // of its place would hang here; such calls use start() and collect the reply later.
    std::string call(CommandCall c) { return describe(start(table, std::move(c)).get()); }
    std::string begin(const char* kind = "pdf") {
        return call(json_call("save_begin", std::string(R"({"kind":")") + kind + "\"}"));
    }

    // Members are destroyed from the bottom up: the table goes before the choices, sessions and
    // dialog its commands were registered with, and the folder goes last.
    test::ScratchFolder dir;
    test::ScriptedDialog dialog;
    SaveSessions sessions;
    ChosenFiles chosen;
    std::uint32_t choice = 0;
    CommandTable table;
    InlinePool pool;
};

TEST_F(ChosenCommandsTest, ACopyTakesItsPlaceAmongTheBlocks) {
    const std::string head = "%PDF-1.6\n", end = "\n%%EOF\n";
    ASSERT_EQ(begin(), "true");
    // Sent back to front. The head is 9 bytes, so the copy of bytes 3 to 6 of the photo, "3456",
    // belongs at 9 and the end at 13. Both replies are collected only after the head has arrived
    // and closed the gap before them.
    auto last = start(table, block_at(head.size() + 4, end));
    auto copied = start(table, copy(choice, 3, 4, head.size()));
    EXPECT_EQ(call(block_at(0, head)), "null");
    EXPECT_EQ(describe(copied.get()), "true");
    EXPECT_EQ(describe(last.get()), "null");
    EXPECT_EQ(call(json_call("save_finish", "{}")), "null");
    EXPECT_EQ(read_file(dir / "out.pdf"), head + "3456" + end);
}

TEST_F(ChosenCommandsTest, AFileNoLongerAsChosenIsNotCopiedAndItsPlaceStaysOpen) {
    const std::string head = "%PDF-1.6\n", end = "\n%%EOF\n";
    ::usleep(20'000);
    // Ten bytes as before, so the size does not give the change away; the pause above lets the
    // file's times move on first.
    write_file(dir / "foto.jpg", "0123x56789");
    ASSERT_EQ(begin(), "true");
    ASSERT_EQ(call(block_at(0, head)), "null");
    struct Case {
        const char* what;
        CommandCall call;
    } cases[] = {
        {"changed", copy(choice, 0, 10, head.size())},
        {"a choice never made", copy(choice + 1, 0, 10, head.size())},
        {"beyond the file", copy(choice, 5, 6, head.size())},
    };
    // The answer is "false" and not an error: the session stays open and position 9 is still to be
    // filled.
    for (auto& c : cases) EXPECT_EQ(call(std::move(c.call)), "false") << c.what;
    // The page sends its own bytes there, and the save goes on.
    ASSERT_EQ(call(block_at(head.size(), "0123456789")), "null");
    ASSERT_EQ(call(block_at(head.size() + 10, end)), "null");
    EXPECT_EQ(call(json_call("save_finish", "{}")), "null");
    EXPECT_EQ(read_file(dir / "out.pdf"), head + "0123456789" + end);
}

TEST_F(ChosenCommandsTest, AMalformedCopyEndsTheSession) {
    const std::string bad_block = describe(CommandReply::error(std::string(texts::bad_block)));
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"no place", R"({"choice":1,"index":0,"offset":0,"length":4})"},
        {"a negative place", R"({"choice":1,"index":0,"offset":0,"length":4,"at":-9})"},
        {"no bytes", R"({"choice":1,"index":0,"offset":0,"length":0,"at":9})"},
        {"over the block limit", R"({"choice":1,"index":0,"offset":0,"length":67108865,"at":9})"},
    };
    // Every round opens a session of its own, because the malformed copy ends it; the block sent
    // afterwards shows that by finding none. The last body asks for one byte more than 67108864.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(begin(), "true");
        ASSERT_EQ(call(block_at(0, "%PDF-1.6\n")), "null");
        EXPECT_EQ(call(json_call("save_copy", c.body)), bad_block);
        EXPECT_EQ(call(block_at(9, "\n%%EOF\n")), kNoSession);
    }
    // The last argument makes the call come from outside the main window. No session is open by
    // now, yet the reply is about the window, so that check comes first.
    EXPECT_EQ(call(json_call("save_copy", R"({"choice":1,"index":0,"offset":0,"length":4,"at":0})", false)),
              "error: Speichern ist nur im Hauptfenster möglich.");
}

TEST_F(ChosenCommandsTest, ASavedProjectIsTheNewestChoice) {
    EXPECT_EQ(call(json_call("chosen_files", "{}")), "[" + std::to_string(choice) + R"(,[["foto.jpg",10]]])");
    // The choice was told by the call before, and it is told only once.
    EXPECT_EQ(call(json_call("chosen_files", "{}")), "null");
    dialog.answer_path(dir / "Befund.merkalobilder");
    ASSERT_EQ(begin("merkalobilder"), "true");
    // The host checks only the head and the end of a project.
    const std::string file = std::string("MerkaloBilder/2\n") + std::string(4, '\0') + "\nMerkaloBilder.\n";
    ASSERT_EQ(call(raw_call("save_chunk", file)), "null");
    ASSERT_EQ(call(json_call("save_finish", "{}")), "null");
    // The new choice's number is not assumed: the names and sizes are compared first, then the
    // number from the reply is used to find the path. The file is 16 + 4 + 16 = 36 bytes long.
    auto newest = nlohmann::json::parse(call(json_call("chosen_files", "{}")));
    EXPECT_EQ(newest.at(1).dump(), R"([["Befund.merkalobilder",)" + std::to_string(file.size()) + "]]");
    EXPECT_EQ(chosen.find(newest.at(0).get<std::uint32_t>(), 0)->path, dir / "Befund.merkalobilder");
}

}  // namespace
}  // namespace merkalo
