/*
 * Turns the page's report of an opened project into the window's current file and an entry in the
 * recent files. The handler only queues the call; on the pool the arguments are checked first,
 * then the window, then the path is looked up on the host's side, as the page never sends one.
 */
#include "core/project_opened.h"

#include <optional>
#include <string>

#include "core/command_args.h"
#include "core/file_read.h"
#include "core/host_texts.h"

namespace merkalo {
namespace {

// Holds references only, so copying it into the handler and each queued job is cheap, but the four
// objects must outlive both.
struct Opened {
    const DropBatches& batches;
    ChosenFiles& chosen;
    RecentFiles& recent;
    CurrentFile& current;
};

enum class OpenedFrom { chooser, announced };

CommandReply project_opened(const CommandCall& call, const Opened& opened) {
    OpenedFrom from = OpenedFrom::chooser;
    std::uint32_t batch = 0;
    std::uint64_t index = 0;
    try {
        ArgumentReader args("project_opened", call);
        // one_of gives the position in the list, so 0 stands for "chooser"; keep the order and
        // this test in step.
        from = args.one_of("from", {"chooser", "announced"}) == 0 ? OpenedFrom::chooser : OpenedFrom::announced;
        if (from == OpenedFrom::announced) {
            batch = args.u32("batch");
            index = args.u64("index");
            args.no_others({"from", "batch", "index"});
        } else {
            args.no_others({"from"});
        }
    } catch (const ArgumentError& e) {
        return CommandReply::error(e.what());
    }
    if (!call.from_main_window) return CommandReply::error(std::string(texts::main_window_only));
    std::optional<std::string> path;
    if (from == OpenedFrom::chooser) {
        path = opened.chosen.take_project();
    } else {
        path = opened.batches.path(batch, index);
        // Returns before the current file is touched, unlike the chooser, where a missing path
        // goes on and clears it.
        if (!path) return CommandReply::error(file_not_available);
    }
    if (path) opened.current.set(*path);
    else opened.current.forget();
    // Comes after the current file is set, so a failing note cannot undo that.
    if (path) opened.recent.note(*path, project_mime_type);
    return CommandReply::value(nullptr);
}

}  // namespace

void register_project_opened(CommandTable& commands, WorkerPool& pool, const DropBatches& batches, ChosenFiles& chosen,
                             RecentFiles& recent, CurrentFile& current) {
    CommandSpec spec;
    spec.max_body = 4096;
    spec.run = [&pool, opened = Opened{batches, chosen, recent, current}](CommandCall call, ReplyFn reply) {
        // The note looks at the file: work for the pool, as every look at the disk.
        pool.post([call = std::move(call), reply = std::move(reply), opened] {
            // A recent file is a convenience: whatever goes wrong here, the project is open.
            CommandReply answer = CommandReply::value(nullptr);
            try {
                answer = project_opened(call, opened);
            } catch (...) {
            }
            reply(std::move(answer));
        });
    };
    commands.add("project_opened", std::move(spec));
}

}  // namespace merkalo
