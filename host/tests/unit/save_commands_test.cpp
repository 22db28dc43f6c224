/*
 * Sends save_begin, save_chunk, save_finish and save_abort through the command table and compares
 * each reply, turned into text, with the exact wording expected. A begin asks the scripted dialog
 * for a target and opens a session with a temporary file; blocks reach that file through a
 * replaceable writer, and a successful finish puts the result at the target. Besides the reply,
 * the tests watch the temporary files in the folder and whether out.pdf still holds its earlier
 * content. Work runs on a pool, so a dialog or a write can be held open while other calls arrive.
 */
#include "core/save_commands.h"
#include "core/save_target.h"

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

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
using test::temp_files;
using test::write_file;

// Answers a chunk or a finish that finds no session. An abort without a session gives null
// instead.
const std::string kNoSession = "error: Kein Speichervorgang aktiv. Bitte erneut speichern.";
// Answers a call whose body has the wrong form or shape. A chunk sent as JSON has a message of its
// own.
const std::string kBadRequest = "error: Ungültige Dateianfrage.";
const std::string kMainOnly = "error: Speichern ist nur im Hauptfenster möglich.";
const std::string kInterrupted = "error: Speichern unterbrochen. Bitte versuchen Sie es erneut.";

// The lambda in sessions reads writer through this at each block, so assigning writer also affects
// a session that is already open. Swap it only while no block is being written.
class SaveCommandsTest : public ::testing::Test {
protected:
    // The target starts out as "old", so a test can tell an untouched file from a replaced one.
    void SetUp() override {
        ::umask(022);
        register_save_commands(table, sessions, dialog, pool);
        write_file(dir / "out.pdf", "old");
        dialog.answer_path(dir / "out.pdf");
    }
    // Blocks until the reply is there. A call that is expected to wait must go through start
    // instead, or the test would hang here.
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

// One good block is sent first, then a run of refused calls, then the closing block. The file at
// the end must hold exactly the two good blocks.
TEST_F(SaveCommandsTest, ArrivalChecksComeFirstAndLeaveTheSessionAlone) {
    ASSERT_EQ(begin(), "true");
    ASSERT_EQ(call(raw_call("save_chunk", "%PDF-1.6\n")), "null");
    CommandCall over = raw_call("save_chunk", "");
    // The flag alone marks the body as too large; the body itself stays empty, so no large buffer
    // is needed.
    over.body_over_limit = true;
    CommandCall json_over = json_call("save_chunk", "");
    json_over.body_over_limit = true;
    // A call from outside the main window gets kMainOnly even when its body is bad as well. For
    // save_begin the checks then go from the form of the body to the kind: {} is a bad request,
    // {"art":"pdf"} lacks a kind, and "PDF" or "pdf " is an unknown kind, so the match is exact in
    // case and spacing.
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
        // The label is built before the call is moved from, since the body may be gone afterwards.
        std::string what = c.call.name + " " + std::string(c.call.body.begin(), c.call.body.end());
        EXPECT_EQ(call(std::move(c.call)), c.reply) << what;
    }
    // The one request comes from the opening begin, so a refused begin must not open the dialog.
    EXPECT_EQ(dialog.requests.size(), 1u);
    // The session took none of it: it still finishes with what it had.
    ASSERT_EQ(call(raw_call("save_chunk", "%%EOF\n")), "null");
    EXPECT_EQ(call(json_call("save_finish", "{}")), "null");
    EXPECT_EQ(read_file(dir / "out.pdf"), "%PDF-1.6\n%%EOF\n");

    // An oversized block ends a session, and is refused without one too.
    ASSERT_EQ(begin(), "true");
    // This call is kept out of the table above because it ends the session. Its JSON twin could
    // stay there: its form is refused before its size matters.
    EXPECT_EQ(call(std::move(over)), "error: Ungültiger Datenblock.");
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_EQ(call(raw_call("save_chunk", "%PDF-")), kNoSession);
    CommandCall again = raw_call("save_chunk", "");
    again.body_over_limit = true;
    EXPECT_EQ(call(std::move(again)), "error: Ungültiger Datenblock.");
}

TEST_F(SaveCommandsTest, BlockLimitIsTheCommandsBodyLimit) {
    // The figure is 64 MiB, 64 * 1024 * 1024 bytes.
    EXPECT_EQ(table.find("save_chunk")->max_body, 67'108'864u);
}

// A finish uses up the session, so a second one is refused, while an abort with nothing to end
// still succeeds and leaves the saved file alone.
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
    // A default answer counts as cancelled, which begin reports as false, not as an error. The
    // earlier session is lost all the same.
    dialog.answer = {};
    EXPECT_EQ(begin(), "false");
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_EQ(read_file(dir / "out.pdf"), "old");
}

TEST_F(SaveCommandsTest, WhileTheDialogIsOpen) {
    ASSERT_EQ(begin(), "true");
    // The hold comes after the first begin, which would otherwise block on the dialog itself.
    dialog.hold();
    auto first = start(table, json_call("save_begin", R"({"kind":"pdf"})"));
    dialog.wait_until_open();
    // The earlier session has already gone; the new one does not exist yet.
    EXPECT_TRUE(temp_files(dir.path()).empty());
    // A second begin is refused at once and not queued. The request count of 2 at the end shows
    // that it never reached the dialog.
    EXPECT_EQ(begin(), "error: Ein Speichervorgang läuft bereits.");
    EXPECT_EQ(call(raw_call("save_chunk", "%PDF-")), kNoSession);
    EXPECT_EQ(call(json_call("save_finish", "{}")), kNoSession);
    // The abort finds no session and does not cancel the pending begin, which still answers true
    // once the dialog is released.
    EXPECT_EQ(call(json_call("save_abort", "{}")), "null");
    dialog.release();
    EXPECT_EQ(describe(first.get()), "true");
    EXPECT_EQ(call(raw_call("save_chunk", "%PDF-1.6\n%%EOF")), "null");
    EXPECT_EQ(call(json_call("save_finish", "{}")), "null");
    EXPECT_EQ(dialog.requests.size(), 2u);
}

// An abort, or the exit, while a block is being written waits for that block.
TEST_F(SaveCommandsTest, AbortAndExitWaitForTheRunningBlock) {
    // The first pass ends the session with the abort command, the second with the exit clean-up.
    for (bool exit : {false, true}) {
        std::promise<void> entered, go;
        // The future is shared because the writer is stored as a copyable callable and a plain
        // std::future can only be moved.
        auto go_future = go.get_future().share();
        writer = [&, go_future](int fd, std::span<const std::uint8_t> b) {
            // A promise can be set once, so this writer must run just once in each pass; one block
            // is sent.
            entered.set_value();
            go_future.wait();
            return write_block(fd, b);
        };
        ASSERT_EQ(begin(), "true");
        auto block = start(table, raw_call("save_chunk", "%PDF-1.6\n%%EOF"));
        entered.get_future().wait();
        // exit_cleanup is not a command, so it gets its own thread and a null reply made by hand.
        // Both passes can then be checked alike.
        auto ending = exit ? std::async(std::launch::async, [&] { sessions.exit_cleanup(); return CommandReply::value(nullptr); })
                           : start(table, json_call("save_abort", "{}"));
        // The ending must still be waiting, and the temporary file must still exist, while the
        // writer is held.
        EXPECT_EQ(ending.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        EXPECT_EQ(temp_files(dir.path()).size(), 1u);
        go.set_value();
        EXPECT_EQ(describe(block.get()), "null");
        EXPECT_EQ(describe(ending.get()), "null");
        EXPECT_TRUE(temp_files(dir.path()).empty());
        EXPECT_EQ(call(json_call("save_finish", "{}")), kNoSession);
        EXPECT_EQ(read_file(dir / "out.pdf"), "old");
        // The lambda refers to promises that are destroyed with this pass, so it must not stay
        // installed.
        writer = write_block;
    }
}

// A fault inside the work answers with the fault text and leaves both locks usable.
TEST_F(SaveCommandsTest, FaultsLeaveTheLocksUsable) {
    // The fault strikes during begin. The begin after it gets through only if the failed one gave
    // up its claim on the dialog.
    dialog.fault = true;
    EXPECT_EQ(begin(), kInterrupted);
    dialog.fault = false;
    ASSERT_EQ(begin(), "true");

    // Writes 3 of the 9 bytes and then throws, which leaves a partial block in the temporary file.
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

// Blocks sent together with their place reach the sessions in any order; each case below ends
// alike whichever comes first.

TEST_F(SaveCommandsTest, BlocksWithTheirPlaceAreWrittenInPlaceWhateverOrderTheyArriveIn) {
    // The blocks are 9, 70 and 7 bytes long, so their places are 0, 9 and 79. The last one is sent
    // first.
    const std::string a = "%PDF-1.6\n", b = std::string(70, 'b'), c = "\n%%EOF\n";
    ASSERT_EQ(begin(), "true");
    auto third = start(table, block_at(a.size() + b.size(), c));
    auto second = start(table, block_at(a.size(), b));
    // Neither can be written before the first: both wait, unanswered.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // Writing the first block closes the gap at 9, which lets the second follow and then the
    // third.
    EXPECT_EQ(call(block_at(0, a)), "null");
    EXPECT_EQ(describe(second.get()), "null");
    EXPECT_EQ(describe(third.get()), "null");
    EXPECT_EQ(call(json_call("save_finish", "{}")), "null");
    EXPECT_EQ(read_file(dir / "out.pdf"), a + b + c);
}

// The file holds 9 bytes when the bad call comes, so 9 is the next place that can be written and
// anything beyond it waits.
TEST_F(SaveCommandsTest, PlacesThatCannotBeRightEndTheSessionAndAnswerEveryWaitingBlock) {
    const std::string head = "%PDF-1.6\n";  // 9 bytes
    const std::string kBadBlock = "error: Ungültiger Datenblock.";
    struct Case {
        const char* what;
        std::vector<CommandCall> waiting;  // sent first; they wait
        CommandCall last;                  // then this one, which ends the session
        std::string reply;                 // of the last call and of every waiting one
    };
    std::vector<Case> cases;
    // Place 4 lies inside the 9 bytes already written. In the third case a block covering 10 to 14
    // overlaps the byte waiting at 12.
    cases.push_back({"a place already written", {}, block_at(4, "xyz"), kBadBlock});
    cases.push_back({"a place already waiting", {block_at(20, "a")}, block_at(20, "b"), kBadBlock});
    cases.push_back({"blocks that share bytes", {block_at(12, "a")}, block_at(10, "xxxxx"), kBadBlock});
    // This place fits in 64 bits, so it is read as a number and then refused by the size limit,
    // with the message of that kind.
    cases.push_back({"beyond the largest file", {}, block_at(std::uint64_t{1} << 62, "a"),
                     "error: " + std::string(save_kind_info(SaveKind::Pdf).size_message)});
    // 9 would be the right place, so the trailing space alone causes the refusal. The next case is
    // 2^64, one more than 64 bits can hold.
    cases.push_back({"not a number", {}, [] { auto c = raw_call("save_chunk", "a"); c.block_offset = "9 "; return c; }(), kBadBlock});
    cases.push_back({"beyond 64 bits", {}, [] { auto c = raw_call("save_chunk", "a"); c.block_offset = "18446744073709551616"; return c; }(), kBadBlock});
    Case many{"more waiting than the page may send", {}, block_at(1000, "z"), kBadBlock};
    // One-byte blocks at 100, 101 and so on do not overlap, so their number alone brings the
    // refusal.
    for (std::size_t i = 0; i < kMaxWaitingBlocks; ++i) many.waiting.push_back(block_at(100 + i, "w"));
    cases.push_back(std::move(many));

    for (auto& c : cases) {
        ASSERT_EQ(begin(), "true") << c.what;
        ASSERT_EQ(call(block_at(0, head)), "null") << c.what;
        std::vector<std::future<CommandReply>> waiting;
        // The pool may deliver these after the last call. The replies stay the same, because
        // whichever block arrives last completes the conflict or exceeds the limit, and none is
        // left to find the session gone.
        for (auto& w : c.waiting) waiting.push_back(start(table, std::move(w)));
        EXPECT_EQ(call(std::move(c.last)), c.reply) << c.what;
        for (auto& w : waiting) EXPECT_EQ(describe(w.get()), c.reply) << c.what;
        EXPECT_TRUE(temp_files(dir.path()).empty()) << c.what;
        // Place 9 would have been correct, so the refusal shows that the session itself is gone.
        EXPECT_EQ(call(block_at(9, "x")), kNoSession) << c.what;
        EXPECT_EQ(read_file(dir / "out.pdf"), "old") << c.what;
    }
}

TEST(SaveCommandsPool, WorkThatNeverRunsStillReplies) {
    // post takes the work by value and drops it, so it is destroyed without having run. The caller
    // must still get a reply.
    struct DroppingPool : WorkerPool {
        void post(std::function<void()>) override {}
    } pool;
    test::ScriptedDialog dialog;
    SaveSessions sessions;
    CommandTable table;
    register_save_commands(table, sessions, dialog, pool);
    // Had the abort run, it would have answered null, as it does without a session.
    EXPECT_EQ(describe(start(table, json_call("save_abort", "{}")).get()), kInterrupted);
}

}  // namespace
}  // namespace merkalo
