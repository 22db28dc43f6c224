/*
 * Registers two commands on the window's current project file: one answers its base name, the
 * other makes the host forget it. Both handlers run the same check first and touch the CurrentFile
 * only when it yields no refusal. They reply before they return, without going through a worker
 * pool.
 */
#include "core/current_file_commands.h"

#include <string>

#include "core/command_args.h"
#include "core/host_texts.h"

namespace merkalo {

namespace {

// The arguments are checked before the window, as the other commands with arguments do.
std::optional<CommandReply> refusal(const char* name, const CommandCall& call) {
    try {
        ArgumentReader(name, call).no_others({});
    } catch (const ArgumentError& e) {
        return CommandReply::error(e.what());
    }
    if (!call.from_main_window) return CommandReply::error(std::string(texts::main_window_only));
    return std::nullopt;
}

}  // namespace

void register_current_file_commands(CommandTable& commands, CurrentFile& current) {
    // The handlers stay in the table after this call and hold only a bare pointer, so `current`
    // must outlive every call the table can still run.
    CurrentFile* held = &current;
    commands.add("current_file_name", {4096, [held](CommandCall call, ReplyFn reply) {
                     if (auto refused = refusal("current_file_name", call)) return reply(std::move(*refused));
                     auto path = held->path();
                     reply(path ? CommandReply::value(as_utf8(base_name_of(*path))) : CommandReply::value(nullptr));
                 }});
    commands.add("current_file_forget", {4096, [held](CommandCall call, ReplyFn reply) {
                     if (auto refused = refusal("current_file_forget", call)) return reply(std::move(*refused));
                     held->forget();
                     reply(CommandReply::value(nullptr));
                 }});
}

}  // namespace merkalo
