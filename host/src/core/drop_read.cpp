#include "core/drop_read.h"

#include "core/command_args.h"

namespace merkalo {

CommandReply drop_read(const CommandCall& call) {
    try {
        ArgumentReader args("drop_read", call);
        args.u32("batch");
        args.u64("index");
    } catch (const ArgumentError& e) {
        return CommandReply::error(e.what());
    }
    if (!call.from_main_window) return CommandReply::error(not_in_main_window);
    return CommandReply::error(drop_not_available);
}

void register_drop_read(CommandTable& commands, WorkerPool& pool) {
    CommandSpec spec;
    spec.max_body = 4096;
    spec.run = [&pool](CommandCall call, ReplyFn reply) {
        pool.post([call = std::move(call), reply = std::move(reply)] { reply(drop_read(call)); });
    };
    commands.add("drop_read", std::move(spec));
}

}  // namespace merkalo
