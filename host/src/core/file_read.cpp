/*
 * Answers questions about files the host has announced: their size, a piece of their bytes, or the
 * note that a project was opened. The file commands go from argument checks through the window
 * check to the lookup of the path by batch and index. Reading the size or a piece shares one
 * routine, and each request opens the file afresh, so no descriptor or position is kept between
 * calls. Registration wraps each command in a job for the pool, which sends the reply.
 */
#include "core/file_read.h"
#include "core/descriptor.h"
#include "core/host_texts.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/command_args.h"
#include "core/drop_read.h"
#include "core/recent_files.h"
#include "core/save_target.h"

namespace merkalo {
namespace {

CommandReply unreadable(int error_number) {
    return CommandReply::error(std::string(file_unreadable) + os_error_text(error_number));
}

// Opens a regular file for reading; as drop_read, never a device or a FIFO, and never waits.
CommandReply open_regular(const std::string& path, Descriptor& file, struct stat& st) {
    if (::stat(path.c_str(), &st) != 0) return unreadable(errno);
    if (!S_ISREG(st.st_mode)) return CommandReply::error(file_not_regular);
    // The descriptor goes straight into the caller's object, which closes it on every return path.
    // The check before keeps a device from being opened; the one after judges what was really
    // opened, as the path may name another file by then, and leaves that file's size in `st`.
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0) return unreadable(errno);
    if (::fstat(file.fd, &st) != 0) return unreadable(errno);
    if (!S_ISREG(st.st_mode)) return CommandReply::error(file_not_regular);
    // Null only signals success here; the caller looks at the kind and drops the value.
    return CommandReply::value(nullptr);
}

CommandReply checked(const CommandCall& call, const DropBatches& batches, bool ranged) {
    std::uint32_t batch = 0;
    std::uint64_t index = 0, offset = 0, length = 0;
    const char* name = ranged ? "file_read" : "file_size";
    try {
        ArgumentReader args(name, call);
        batch = args.u32("batch");
        index = args.u64("index");
        if (ranged) {
            offset = args.u64("offset");
            length = args.u64("length");
        }
    } catch (const ArgumentError& e) {
        return CommandReply::error(e.what());
    }
    if (!call.from_main_window) return CommandReply::error(std::string(texts::main_window_only));
    // Stands before the buffer is allocated, so a request cannot claim more than 16 MiB. Without a
    // range, length is still 0 and passes.
    if (length > file_piece) return CommandReply::error(file_piece_too_large);
    // Only files the host announced itself.
    auto path = batches.path(batch, index);
    if (!path) return CommandReply::error(file_not_available);

    Descriptor file;
    struct stat st {};
    if (auto opened = open_regular(*path, file, st); opened.kind == CommandReply::Kind::Error) return opened;
    if (!ranged) return CommandReply::value(static_cast<std::uint64_t>(st.st_size));

    // A length of 0 skips the loop and answers zero bytes, though the file must still open.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    std::size_t used = 0;
    while (used < bytes.size()) {
        // One call may deliver less than asked, hence the loop. With a file of 10 bytes, offset 8
        // and length 4, the first call gives 2 bytes, the next one at offset 10 gives 0, and the
        // buffer is cut to 2.
        ssize_t n = ::pread(file.fd, bytes.data() + used, bytes.size() - used,
                            static_cast<off_t>(offset + used));
        if (n < 0) {
            if (errno == EINTR) continue;
            return unreadable(errno);
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    return CommandReply::raw(std::move(bytes));
}

CommandReply guarded(const CommandCall& call, const DropBatches& batches, bool ranged) {
    // Runs on a worker thread: an exception there would end the program.
    try {
        return checked(call, batches, ranged);
    } catch (...) {
        return CommandReply::error(file_failed);
    }
}

}  // namespace

CommandReply file_size(const CommandCall& call, const DropBatches& batches) { return guarded(call, batches, false); }
CommandReply file_read(const CommandCall& call, const DropBatches& batches) { return guarded(call, batches, true); }

CommandReply file_opened(const CommandCall& call, const DropBatches& batches) {
    std::uint32_t batch = 0;
    std::uint64_t index = 0;
    try {
        ArgumentReader args("file_opened", call);
        batch = args.u32("batch");
        index = args.u64("index");
    } catch (const ArgumentError& e) {
        return CommandReply::error(e.what());
    }
    if (!call.from_main_window) return CommandReply::error(std::string(texts::main_window_only));
    auto path = batches.path(batch, index);
    if (!path) return CommandReply::error(file_not_available);
    // The path comes from the stored batch; the file itself is not opened or checked here.
    note_recent_file(*path, project_mime_type);
    return CommandReply::value(nullptr);
}

CommandReply chosen_opened(const CommandCall& call) {
    try {
        // Built only for its checks: the body must be a JSON object such as {}, whose fields are
        // not looked at.
        ArgumentReader args("chosen_opened", call);
    } catch (const ArgumentError& e) {
        return CommandReply::error(e.what());
    }
    if (!call.from_main_window) return CommandReply::error(std::string(texts::main_window_only));
    note_chosen_project();
    return CommandReply::value(nullptr);
}

void register_file_read(CommandTable& commands, WorkerPool& pool, const DropBatches& batches) {
    CommandSpec chosen;
    chosen.max_body = 4096;
    chosen.run = [&pool](CommandCall call, ReplyFn reply) {
        pool.post([call = std::move(call), reply = std::move(reply)] { reply(chosen_opened(call)); });
    };
    commands.add("chosen_opened", std::move(chosen));

    CommandSpec opened;
    opened.max_body = 4096;
    // The call and the reply are moved into the job because `run` returns before the job is done.
    // The pool and the batches are held by reference and must outlive the table and its pending
    // jobs.
    opened.run = [&pool, &batches](CommandCall call, ReplyFn reply) {
        pool.post([call = std::move(call), reply = std::move(reply), &batches] { reply(file_opened(call, batches)); });
    };
    commands.add("file_opened", std::move(opened));
    // Registers file_size and file_read in turn; `ranged` is captured by value since the loop
    // variable is gone when the command runs.
    for (bool ranged : {false, true}) {
        CommandSpec spec;
        spec.max_body = 4096;
        spec.run = [&pool, &batches, ranged](CommandCall call, ReplyFn reply) {
            pool.post([call = std::move(call), reply = std::move(reply), &batches, ranged] {
                reply(ranged ? file_read(call, batches) : file_size(call, batches));
            });
        };
        commands.add(ranged ? "file_read" : "file_size", std::move(spec));
    }
}

}  // namespace merkalo
