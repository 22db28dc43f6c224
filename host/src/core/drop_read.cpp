#include "core/drop_read.h"
#include "core/descriptor.h"
#include "core/host_texts.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/command_args.h"
#include "core/error_text.h"

namespace merkalo {
namespace {

CommandReply unreadable(int error_number) {
    return CommandReply::error(std::string(drop_unreadable) + os_error_text(error_number));
}

}  // namespace

DroppedFile read_dropped(const std::string& path) {
    // Looked at before opening, so that no device or FIFO is ever opened ...
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {unreadable(errno), std::nullopt};
    if (!S_ISREG(st.st_mode)) return {CommandReply::error(drop_not_a_file), std::nullopt};
    if (static_cast<std::uint64_t>(st.st_size) > drop_file_limit) return {CommandReply::error(drop_too_large), std::nullopt};

    // ... and again once open, in case the path was swapped meanwhile; O_NONBLOCK keeps an
    // open of a FIFO swapped in from waiting for a writer.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0) return {unreadable(errno), std::nullopt};
    if (::fstat(file.fd, &st) != 0) return {unreadable(errno), std::nullopt};
    if (!S_ISREG(st.st_mode)) return {CommandReply::error(drop_not_a_file), std::nullopt};
    const auto before = stamp_of_descriptor(file.fd);

    // The file may still grow while it is read: never more than one byte beyond the limit.
    const std::size_t ceiling = drop_file_limit + 1;
    std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), drop_file_limit) + 1);
    std::size_t used = 0;
    while (true) {
        if (used == bytes.size()) {
            if (bytes.size() >= ceiling) break;
            bytes.resize(std::min(bytes.size() * 2, ceiling));
        }
        ssize_t n = ::read(file.fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {unreadable(errno), std::nullopt};
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > drop_file_limit) return {CommandReply::error(drop_too_large), std::nullopt};
    bytes.resize(used);
    // A write while reading moves the stamp: then the bytes are not known to be the file's.
    auto after = stamp_of_descriptor(file.fd);
    if (!before || after != before || after->size != used) after.reset();
    return {CommandReply::raw(std::move(bytes)), after};
}

namespace {

CommandReply checked_read(const CommandCall& call, const DropBatches& batches, ChosenFiles* chosen) {
    std::uint32_t batch = 0;
    std::uint64_t index = 0;
    try {
        ArgumentReader args("drop_read", call);
        batch = args.u32("batch");
        index = args.u64("index");
    } catch (const ArgumentError& e) {
        return CommandReply::error(e.what());
    }
    if (!call.from_main_window) return CommandReply::error(std::string(texts::main_window_only));
    // Only files of a drop this host announced itself.
    auto path = batches.path(batch, index);
    if (!path) return CommandReply::error(drop_not_available);
    auto read = read_dropped(*path);
    if (chosen && read.stamp) chosen->add({ChosenFile{*path, *read.stamp}});
    return std::move(read.reply);
}

}  // namespace

CommandReply drop_read(const CommandCall& call, const DropBatches& batches, ChosenFiles* chosen) {
    // An exception would unwind into the worker pool and end the whole program, open project
    // and all; the page gets a reason for this file instead and goes on with the next.
    try {
        return checked_read(call, batches, chosen);
    } catch (...) {
        return CommandReply::error(drop_failed);
    }
}

void register_drop_read(CommandTable& commands, WorkerPool& pool, const DropBatches& batches, ChosenFiles& chosen) {
    CommandSpec spec;
    spec.max_body = 4096;
    spec.run = [&pool, &batches, &chosen](CommandCall call, ReplyFn reply) {
        pool.post([call = std::move(call), reply = std::move(reply), &batches, &chosen] {
            reply(drop_read(call, batches, &chosen));
        });
    };
    commands.add("drop_read", std::move(spec));
}

}  // namespace merkalo
