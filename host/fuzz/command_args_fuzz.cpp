// The argument reader and the whole drop_read call on arbitrary bodies. Input: one byte of
// flags (1: raw body, 2: over the limit), then the body.
#include <limits>

#include "core/command_args.h"
#include "core/drop_read.h"
#include "fuzz_support.h"

namespace {

using namespace merkalo;

const std::string prefix = "Ungültige Angaben für „drop_read“: ";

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
    const std::uint8_t flags = in.byte();
    auto body = in.rest();

    CommandCall call;
    call.name = "drop_read";
    call.from_main_window = true;
    call.body_kind = flags & 1 ? BodyKind::Raw : BodyKind::Json;
    call.body_over_limit = flags & 2;
    if (!call.body_over_limit) call.body.assign(body.begin(), body.end());

    try {
        ArgumentReader args("drop_read", call);
        read_argument([&] {
            auto v = args.u32("batch");
            FUZZ_EXPECT(v <= std::numeric_limits<std::uint32_t>::max(), "u32 in range");
        });
        read_argument([&] { args.u64("index"); });
        read_argument([&] { args.text("name"); });
        read_argument([&] { args.no_others({"batch", "index"}); });
    } catch (const ArgumentError& e) {
        FUZZ_EXPECT(std::string_view(e.what()).starts_with(prefix), "argument error names the command");
    }

    // No drop was ever announced here: no call may reach a file.
    DropBatches none;
    CommandReply reply = drop_read(call, none);
    FUZZ_EXPECT(reply.kind == CommandReply::Kind::Error, "drop_read without drops fails");
    FUZZ_EXPECT(reply.text == drop_not_available || reply.text.starts_with(prefix), "drop_read's own text");
    return 0;
}
