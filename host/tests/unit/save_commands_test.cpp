#include "core/save_commands.h"
#include "core/save_target.h"

#include <chrono>
#include <future>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "save_test_fakes.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

using test::describe;
using test::json_call;
using test::raw_call;
using test::read_file;
using test::start;
using test::temp_files;
using test::write_file;

const std::string kNoSession = "error: Kein Speichervorgang aktiv. Bitte erneut speichern.";
const std::string kBadRequest = "error: Ungültige Dateianfrage.";
const std::string kMainOnly = "error: Speichern ist nur im Hauptfenster möglich.";
const std::string kInterrupted = "error: Speichern unterbrochen. Bitte versuchen Sie es erneut.";

class SaveCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::umask(022);
        register_save_commands(table, sessions, dialog, pool);
        write_file(dir / "out.pdf", "old");
        dialog.answer_path(dir / "out.pdf");
    }
    std::string call(CommandCall c) { return describe(start(table, std::move(c)).get()); }
    std::string begin() { return call(json_call("save_begin", R"({"kind":"pdf"})")); }

    test::ScratchFolder dir;
    test::ScriptedDialog dialog;
    BlockWriter writer = write_block;
    // The writer may be swapped by a test before its first block.
    SaveSessions sessions{[this](int fd, std::span<const std::uint8_t> b) { return writer(fd, b); }};
    CommandTable table;
    test::ThreadPool pool;  // last: joins its threads before the rest goes
};

TEST_F(SaveCommandsTest, ArrivalChecksComeFirstAndLeaveTheSessionAlone) {
    ASSERT_EQ(begin(), "true");
    ASSERT_EQ(call(raw_call("save_chunk", "%PDF-1.6\n")), "null");
    CommandCall over = raw_call("save_chunk", "");
    over.body_over_limit = true;
    CommandCall json_over = json_call("save_chunk", "");
    json_over.body_over_limit = true;
    struct Case {
        CommandCall call;
        std::string reply;
    } cases[] = {
        // The window comes before the body.
        {raw_call("save_begin", "\x01", false), kMainOnly},
        {json_call("save_chunk", "{}", false), kMainOnly},
        {json_call("save_finish", "[]", false), kMainOnly},
        {json_call("save_abort", "{}", false), kMainOnly},
        {raw_call("save_begin", R"({"kind":"pdf"})"), kBadRequest},
        {json_call("save_begin", "{}"), kBadRequest},
        {json_call("save_begin", R"({"kind":"pdf","x":1})"), kBadRequest},
        {json_call("save_begin", R"(["kind"])"), kBadRequest},
        {json_call("save_begin", "kind"), kBadRequest},
        {json_call("save_begin", ""), kBadRequest},
        {json_call("save_begin", R"({"art":"pdf"})"), "error: Dateityp fehlt."},
        {json_call("save_begin", R"({"kind":1})"), "error: Dateityp fehlt."},
        {json_call("save_begin", R"({"kind":"PDF"})"), "error: Bitte wählen Sie PDF oder Projektdatei."},
        {json_call("save_begin", R"({"kind":"pdf "})"), "error: Bitte wählen Sie PDF oder Projektdatei."},
        {json_call("save_chunk", R"({})"), "error: Die Dateidaten wurden nicht als Binärdaten übertragen."},
        {std::move(json_over), "error: Die Dateidaten wurden nicht als Binärdaten übertragen."},
        {json_call("save_finish", R"({"a":1})"), kBadRequest},
        {json_call("save_finish", "null"), kBadRequest},
        {raw_call("save_finish", "{}"), kBadRequest},
        {json_call("save_abort", "[]"), kBadRequest},
        {raw_call("save_abort", "{}"), kBadRequest},
    };
    for (auto& c : cases) {
        std::string what = c.call.name + " " + std::string(c.call.body.begin(), c.call.body.end());
        EXPECT_EQ(call(std::move(c.call)), c.reply) << what;
    }
    EXPECT_EQ(dialog.requests.size(), 1u);
    // The session took none of it: it still finishes with what it had.
    ASSERT_EQ(call(raw_call("save_chunk", "%%EOF\n")), "null");
    EXPECT_EQ(call(json_call("save_finish", "{}")), "null");
    EXPECT_EQ(read_file(dir / "out.pdf"), "%PDF-1.6\n%%EOF\n");

    // An oversized block ends a session, and is refused without one too.
    ASSERT_EQ(begin(), "true");
    EXPECT_EQ(call(std::move(over)), "error: Ungültiger Datenblock.");
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_EQ(call(raw_call("save_chunk", "%PDF-")), kNoSession);
    CommandCall again = raw_call("save_chunk", "");
    again.body_over_limit = true;
    EXPECT_EQ(call(std::move(again)), "error: Ungültiger Datenblock.");
}

TEST_F(SaveCommandsTest, BlockLimitIsTheCommandsBodyLimit) {
    EXPECT_EQ(table.find("save_chunk")->max_body, 67'108'864u);
}

TEST_F(SaveCommandsTest, FinishTwiceAndAbortWithoutSession) {
    ASSERT_EQ(begin(), "true");
    ASSERT_EQ(call(raw_call("save_chunk", "%PDF-1.6\n%%EOF")), "null");
    EXPECT_EQ(call(json_call("save_finish", "{}")), "null");
    EXPECT_EQ(call(json_call("save_finish", "{}")), kNoSession);
    EXPECT_EQ(call(json_call("save_abort", "{}")), "null");
    EXPECT_EQ(read_file(dir / "out.pdf"), "%PDF-1.6\n%%EOF");
}

TEST_F(SaveCommandsTest, NewBeginCancelledEndsTheEarlierSession) {
    ASSERT_EQ(begin(), "true");
    ASSERT_EQ(call(raw_call("save_chunk", "%PDF-1.6\n")), "null");
    dialog.answer = {};
    EXPECT_EQ(begin(), "false");
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_EQ(read_file(dir / "out.pdf"), "old");
}

TEST_F(SaveCommandsTest, WhileTheDialogIsOpen) {
    ASSERT_EQ(begin(), "true");
    dialog.hold();
    auto first = start(table, json_call("save_begin", R"({"kind":"pdf"})"));
    dialog.wait_until_open();
    // The earlier session has already gone; the new one does not exist yet.
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_EQ(begin(), "error: Ein Speichervorgang läuft bereits.");
    EXPECT_EQ(call(raw_call("save_chunk", "%PDF-")), kNoSession);
    EXPECT_EQ(call(json_call("save_finish", "{}")), kNoSession);
    EXPECT_EQ(call(json_call("save_abort", "{}")), "null");
    dialog.release();
    EXPECT_EQ(describe(first.get()), "true");
    EXPECT_EQ(call(raw_call("save_chunk", "%PDF-1.6\n%%EOF")), "null");
    EXPECT_EQ(call(json_call("save_finish", "{}")), "null");
    EXPECT_EQ(dialog.requests.size(), 2u);
}

// An abort, or the exit, while a block is being written waits for that block.
TEST_F(SaveCommandsTest, AbortAndExitWaitForTheRunningBlock) {
    for (bool exit : {false, true}) {
        std::promise<void> entered, go;
        auto go_future = go.get_future().share();
        writer = [&, go_future](int fd, std::span<const std::uint8_t> b) {
            entered.set_value();
            go_future.wait();
            return write_block(fd, b);
        };
        ASSERT_EQ(begin(), "true");
        auto block = start(table, raw_call("save_chunk", "%PDF-1.6\n%%EOF"));
        entered.get_future().wait();
        auto ending = exit ? std::async(std::launch::async, [&] { sessions.exit_cleanup(); return CommandReply::value(nullptr); })
                           : start(table, json_call("save_abort", "{}"));
        EXPECT_EQ(ending.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        EXPECT_EQ(temp_files(dir.path()).size(), 1u);
        go.set_value();
        EXPECT_EQ(describe(block.get()), "null");
        EXPECT_EQ(describe(ending.get()), "null");
        EXPECT_TRUE(temp_files(dir.path()).empty());
        EXPECT_EQ(call(json_call("save_finish", "{}")), kNoSession);
        EXPECT_EQ(read_file(dir / "out.pdf"), "old");
        writer = write_block;
    }
}

// A fault inside the work answers with the fault text and leaves both locks usable.
TEST_F(SaveCommandsTest, FaultsLeaveTheLocksUsable) {
    dialog.fault = true;
    EXPECT_EQ(begin(), kInterrupted);
    dialog.fault = false;
    ASSERT_EQ(begin(), "true");

    writer = [](int fd, std::span<const std::uint8_t> b) -> std::optional<std::string> {
        write_block(fd, b.first(3));
        throw std::bad_alloc();
    };
    EXPECT_EQ(call(raw_call("save_chunk", "%PDF-1.6\n")), kInterrupted);
    // A block that may be in the file only in part is never finished.
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_EQ(call(raw_call("save_chunk", "%PDF-1.6\n")), kNoSession);

    writer = write_block;
    ASSERT_EQ(begin(), "true");
    ASSERT_EQ(call(raw_call("save_chunk", "%PDF-1.6\n%%EOF")), "null");
    EXPECT_EQ(call(json_call("save_finish", "{}")), "null");
}

TEST(SaveCommandsPool, WorkThatNeverRunsStillReplies) {
    struct DroppingPool : WorkerPool {
        void post(std::function<void()>) override {}
    } pool;
    test::ScriptedDialog dialog;
    SaveSessions sessions;
    CommandTable table;
    register_save_commands(table, sessions, dialog, pool);
    EXPECT_EQ(describe(start(table, json_call("save_abort", "{}")).get()), kInterrupted);
}

}  // namespace
}  // namespace merkalo
