// The argument reader and the whole file_read call on arbitrary bodies. Input: one byte of
// flags (1: raw body, 2: over the limit), then the body.
#include <limits>

#include "core/command_args.h"
#include "core/file_read.h"
#include "fuzz_support.h"

namespace {

using namespace merkalo;

// The work runs at once on the calling thread.
class InlinePool : public WorkerPool {
public:
    void post(std::function<void()> work) override { work(); }
};

const std::string prefix = "Ungültige Angaben für „drop_read“: ";

// Each read gets its own try, so one rejected argument does not keep the later reads from running.
// An exception of another type is not caught here and ends the run as a crash.
template <class Read>
void read_argument(Read read) {
    try {
        read();
    } catch (const ArgumentError& e) {
        FUZZ_EXPECT(std::string_view(e.what()).starts_with(prefix), "argument error names the command");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    // Empty input gives 0 here, which means a JSON call with an empty body.
    const std::uint8_t flags = in.byte();
    auto body = in.rest();

    CommandCall call;
    call.name = "drop_read";
    call.from_main_window = true;
    call.body_kind = flags & 1 ? BodyKind::Raw : BodyKind::Json;
    call.body_over_limit = flags & 2;
    // Over the limit the body stays empty and only the flag tells: flags 2 is an oversized JSON
    // call, 3 an oversized raw one.
    if (!call.body_over_limit) call.body.assign(body.begin(), body.end());

    try {
        // The reads below catch their own argument errors, so the outer catch is for this
        // constructor. If it throws, the reads are skipped, but the file_read call further down
        // still runs.
        ArgumentReader args("drop_read", call);
        read_argument([&] {
            auto v = args.u32("batch");
            FUZZ_EXPECT(v <= std::numeric_limits<std::uint32_t>::max(), "u32 in range");
        });
        read_argument([&] { args.u64("index"); });
        read_argument([&] { args.text("name"); });
        read_argument([&] { FUZZ_EXPECT(args.one_of("what", {"size", "piece"}) < 2, "one of the choices"); });
        read_argument([&] { args.no_others({"batch", "index"}); });
    } catch (const ArgumentError& e) {
        FUZZ_EXPECT(std::string_view(e.what()).starts_with(prefix), "argument error names the command");
    }

    // No file was ever announced here: no call may reach a file.
    static const DropBatches none;
    static ChosenFiles chosen;
    static InlinePool pool;
    // Built on the first input and kept for later ones. The lambda needs no captures because the
    // objects it registers are static too.
    static const CommandTable commands = [] {
        CommandTable table;
        register_file_read(table, pool, none, chosen);
        return table;
    }();
    int replies = 0;
    CommandReply reply;
    // The call is moved away here, so the reader above has to be finished with it. InlinePool runs
    // posted work before post returns, so replies can be counted right after run.
    commands.find("drop_read")->run(std::move(call), [&](CommandReply r) {
        ++replies;
        reply = std::move(r);
    });
    FUZZ_EXPECT(replies == 1, "exactly one reply");
    FUZZ_EXPECT(reply.kind == CommandReply::Kind::Error, "file_read without announced files fails");
    FUZZ_EXPECT(reply.text == file_not_available || reply.text == photo_not_available || reply.text == file_piece_too_large ||
                    reply.text.starts_with(prefix),
                "file_read's own text");
    return 0;
}
