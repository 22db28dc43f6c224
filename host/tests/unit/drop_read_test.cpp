/*
 * Checks the drop_read command from the outside: its argument errors, the order in which its
 * checks answer, and that its work is left to the worker pool. The table cases call drop_read
 * directly with a hand-built call, and the last test goes through the registered command. Even
 * well-formed arguments end in "Nicht verfügbar." here, so that text means that the earlier checks
 * were passed.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/command_args.h"
#include "core/drop_read.h"

namespace merkalo {
namespace {

// Builds a call as the bridge would deliver it, with the text copied in as bytes. The defaults
// describe the ordinary case, a JSON body from the main window.
CommandCall call_with(std::string body, bool main = true, BodyKind kind = BodyKind::Json) {
    CommandCall call;
    call.name = "drop_read";
    call.from_main_window = main;
    call.body_kind = kind;
    call.body.assign(body.begin(), body.end());
    return call;
}

// The bounds are those of unsigned 32-bit and 64-bit integers, and the texts are compared in full.
const std::string batch_range = "Ungültige Angaben für „drop_read“: „batch“ muss eine ganze Zahl von 0 bis 4294967295 sein.";
const std::string index_range =
    "Ungültige Angaben für „drop_read“: „index“ muss eine ganze Zahl von 0 bis 18446744073709551615 sein.";
const std::string not_object = "Ungültige Angaben für „drop_read“: Ein JSON-Objekt wird erwartet.";

struct DropCase {
    const char* body;
    bool main;
    std::string answer;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.body << (c.main ? "" : " (other window)"); }

class DropRead : public testing::TestWithParam<DropCase> {};

// The order is body, batch, index, window, then availability. A case with two faults shows which
// one wins: batch 4294967296 from another window gets the range text, not the one about the
// window.
TEST_P(DropRead, AnswersInCheckOrder) {
    const auto& c = GetParam();
    CommandReply reply = drop_read(call_with(c.body, c.main));
    EXPECT_EQ(reply.kind, CommandReply::Kind::Error) << c.body;
    EXPECT_EQ(reply.text, c.answer) << c.body;
}

// Whole numbers must also be written as integers: 1.0 and 1e3 are refused because JSON parsing
// makes them floating-point values. 4294967296 and 18446744073709551616 are each one past their
// range, and the largest permitted pair is among the accepted cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropRead,
    testing::Values(
        DropCase{R"({"batch":1,"index":0})", true, "Nicht verfügbar."},
        DropCase{R"({"batch":4294967295,"index":18446744073709551615})", true, "Nicht verfügbar."},
        DropCase{R"({"index":0,"batch":0,"extra":"x"})", true, "Nicht verfügbar."},
        DropCase{R"({"batch":1,"index":0})", false, "Speichern ist nur im Hauptfenster möglich."},
        // Argument errors come before the window check, batch before index.
        DropCase{R"({"batch":4294967296,"index":0})", false, batch_range},
        DropCase{R"({"batch":-1,"index":0})", true, batch_range},
        DropCase{R"({"batch":1.5,"index":0})", true, batch_range},
        DropCase{R"({"batch":1.0,"index":0})", true, batch_range},
        DropCase{R"({"batch":1e3,"index":0})", true, batch_range},
        DropCase{R"({"batch":"1","index":0})", true, batch_range},
        DropCase{R"({"batch":null,"index":0})", true, batch_range},
        DropCase{R"({"batch":true,"index":0})", true, batch_range},
        DropCase{R"({"batch":-1,"index":-1})", true, batch_range},
        DropCase{R"({"batch":1})", false, "Ungültige Angaben für „drop_read“: Die Angabe „index“ fehlt."},
        DropCase{R"({"index":0})", true, "Ungültige Angaben für „drop_read“: Die Angabe „batch“ fehlt."},
        DropCase{R"({"batch":1,"index":18446744073709551616})", true, index_range},
        DropCase{R"({"batch":1,"index":-1})", true, index_range},
        DropCase{R"({"batch":1,"index":0.5})", true, index_range},
        DropCase{R"([1,0])", true, not_object},
        DropCase{R"({"batch":1,)", true, not_object},
        DropCase{"", true, not_object}));

TEST(DropReadBody, RawBytesAndOversizedBodiesAreArgumentErrors) {
    // The text is valid JSON, so only the body kind can cause the refusal.
    EXPECT_EQ(drop_read(call_with(R"({"batch":1,"index":0})", true, BodyKind::Raw)).text, not_object);
    CommandCall big = call_with("");
    // The body is empty, which alone would give the text about the missing JSON object. The size
    // text shows that the flag is looked at before anything is parsed.
    big.body_over_limit = true;
    EXPECT_EQ(drop_read(big).text, "Ungültige Angaben für „drop_read“: Die Angaben sind zu groß.");
}

TEST(ArgumentReader, Text) {
    ArgumentReader args("save_begin", call_with(R"({"kind":"pdf","n":1})"));
    EXPECT_EQ(args.text("kind"), "pdf");
    // A value of the wrong type and a missing one raise the same exception type.
    EXPECT_THROW(args.text("n"), ArgumentError);
    EXPECT_THROW(args.text("missing"), ArgumentError);
}

// The command's work runs on the pool, not on the caller's thread.
TEST(DropReadCommand, RunsOnThePool) {
    // Keeps the work instead of running it, so the test decides when it runs and no thread is
    // involved.
    struct QueuePool : WorkerPool {
        std::vector<std::function<void()>> queued;
        void post(std::function<void()> work) override { queued.push_back(std::move(work)); }
    } pool;
    CommandTable commands;
    register_drop_read(commands, pool);
    const CommandSpec* spec = commands.find("drop_read");
    ASSERT_TRUE(spec);
    std::vector<CommandReply> replies;
    spec->run(call_with(R"({"batch":1,"index":0})"), [&](CommandReply r) { replies.push_back(std::move(r)); });
    // A reply at this point would mean that the command had worked on the caller's thread.
    EXPECT_TRUE(replies.empty());
    ASSERT_EQ(pool.queued.size(), 1u);
    // Running the one queued item by hand stands for the worker thread and must give exactly one
    // reply.
    pool.queued[0]();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].text, "Nicht verfügbar.");
}

}  // namespace
}  // namespace merkalo
