#include "core/file_read.h"
#include "core/descriptor.h"
#include "core/host_texts.h"

#include <cerrno>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/chosen_files.h"
#include "core/command_args.h"
#include "core/error_text.h"
#include "core/read_budget.h"
#include "core/recent_files.h"

namespace merkalo {
namespace {

CommandReply unreadable(int error_number) {
    return CommandReply::error(std::string(file_unreadable) + os_error_text(error_number));
}

// Opens a regular file for reading; as drop_read, never a device or a FIFO, and never waits.
CommandReply open_regular(const std::string& path, Descriptor& file, struct stat& st) {
    if (::stat(path.c_str(), &st) != 0) return unreadable(errno);
    if (!S_ISREG(st.st_mode)) return CommandReply::error(file_not_regular);
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0) return unreadable(errno);
    if (::fstat(file.fd, &st) != 0) return unreadable(errno);
    if (!S_ISREG(st.st_mode)) return CommandReply::error(file_not_regular);
    return CommandReply::value(nullptr);
}

bool failed(const CommandReply& reply) { return reply.kind == CommandReply::Kind::Error; }

// The stamp of each announced file when its size was last asked: what its pieces must find.
class SizedFiles {
public:
    void remember(std::uint32_t batch, std::uint64_t index, const FileStamp& stamp) {
        std::lock_guard lock(mutex_);
        std::erase_if(files_, [&](const Entry& e) { return e.batch == batch && e.index == index; });
        files_.push_back({batch, index, stamp});
        // The page reads one file at a time; the oldest beyond these are long done.
        if (files_.size() > kept) files_.pop_front();
    }
    std::optional<FileStamp> find(std::uint32_t batch, std::uint64_t index) const {
        std::lock_guard lock(mutex_);
        for (const auto& e : files_)
            if (e.batch == batch && e.index == index) return e.stamp;
        return std::nullopt;
    }

private:
    static constexpr std::size_t kept = 64;
    struct Entry {
        std::uint32_t batch;
        std::uint64_t index;
        FileStamp stamp;
    };
    mutable std::mutex mutex_;
    std::deque<Entry> files_;
};

// What the commands keep between calls, shared by them and by the reads waiting for room.
struct Reads {
    Reads(const DropBatches& b, WorkerPool& p) : batches(b), pool(p) {}
    const DropBatches& batches;
    WorkerPool& pool;
    SizedFiles sized;
    ReadBudget budget{file_read_budget, file_reads_waiting};
};

struct Piece {
    std::uint32_t batch = 0;
    std::uint64_t index = 0, offset = 0, length = 0;
    std::string path;
};

// Arguments, window, limit and the announced file, in that order; none when the reply is due.
std::optional<Piece> checked(const CommandCall& call, const DropBatches& batches, bool ranged, CommandReply& refusal) {
    Piece piece;
    const char* name = ranged ? "file_read" : "file_size";
    try {
        ArgumentReader args(name, call);
        piece.batch = args.u32("batch");
        piece.index = args.u64("index");
        if (ranged) {
            piece.offset = args.u64("offset");
            piece.length = args.u64("length");
            args.no_others({"batch", "index", "offset", "length"});
        } else {
            args.no_others({"batch", "index"});
        }
    } catch (const ArgumentError& e) {
        refusal = CommandReply::error(e.what());
        return std::nullopt;
    }
    if (!call.from_main_window) {
        refusal = CommandReply::error(std::string(texts::main_window_only));
        return std::nullopt;
    }
    if (piece.length > file_piece) {
        refusal = CommandReply::error(file_piece_too_large);
        return std::nullopt;
    }
    // Only files the host announced itself.
    auto path = batches.path(piece.batch, piece.index);
    if (!path) {
        refusal = CommandReply::error(file_not_available);
        return std::nullopt;
    }
    piece.path = std::move(*path);
    return piece;
}

CommandReply size_of(Reads& reads, const Piece& piece) {
    Descriptor file;
    struct stat st {};
    if (auto opened = open_regular(piece.path, file, st); failed(opened)) return opened;
    auto stamp = stamp_of_descriptor(file.fd);
    if (!stamp) return CommandReply::error(file_failed);
    reads.sized.remember(piece.batch, piece.index, *stamp);
    return CommandReply::value(stamp->size);
}

// The piece, read only while the file is the one whose size was asked (where it was) and
// unchanged from before the read to after it.
CommandReply read_piece(Reads& reads, const Piece& piece, ReadBudget::Lease lease) {
    Descriptor file;
    struct stat st {};
    if (auto opened = open_regular(piece.path, file, st); failed(opened)) return opened;
    const auto before = stamp_of_descriptor(file.fd);
    const auto sized = reads.sized.find(piece.batch, piece.index);
    if (!before || (sized && *sized != *before)) return CommandReply::error(file_changed);

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(piece.length));
    std::size_t used = 0;
    while (used < bytes.size()) {
        ssize_t n = ::pread(file.fd, bytes.data() + used, bytes.size() - used,
                            static_cast<off_t>(piece.offset + used));
        if (n < 0) {
            if (errno == EINTR) continue;
            return unreadable(errno);
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (stamp_of_descriptor(file.fd) != before) return CommandReply::error(file_changed);
    bytes.resize(used);
    return CommandReply::raw(std::move(bytes), std::move(lease));
}

// Runs on a worker thread: an exception there would end the program.
template <class Work>
CommandReply guarded(Work work) {
    try {
        return work();
    } catch (...) {
        return CommandReply::error(file_failed);
    }
}

void run_size(const std::shared_ptr<Reads>& reads, CommandCall call, ReplyFn reply) {
    reads->pool.post([reads, call = std::move(call), reply = std::move(reply)] {
        reply(guarded([&] {
            CommandReply refusal;
            auto piece = checked(call, reads->batches, false, refusal);
            return piece ? size_of(*reads, *piece) : std::move(refusal);
        }));
    });
}

// Checked on the pool, then read once its length fits the budget; the answer holds the lease.
void run_read(const std::shared_ptr<Reads>& reads, CommandCall call, ReplyFn reply) {
    reads->pool.post([reads, call = std::move(call), reply = std::move(reply)]() mutable {
        CommandReply refusal;
        std::optional<Piece> piece;
        try {
            piece = checked(call, reads->batches, true, refusal);
        } catch (...) {
            refusal = CommandReply::error(file_failed);
        }
        if (!piece) return reply(std::move(refusal));
        const std::uint64_t length = piece->length;
        auto start = [reads, piece = std::move(*piece), reply](ReadBudget::Lease lease) mutable {
            reads->pool.post([reads, piece = std::move(piece), reply = std::move(reply), lease = std::move(lease)]() mutable {
                reply(guarded([&] { return read_piece(*reads, piece, std::move(lease)); }));
            });
        };
        if (!reads->budget.admit(length, std::move(start))) reply(CommandReply::error(file_reads_too_many));
    });
}

}  // namespace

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
    note_recent_file(*path, project_mime_type);
    return CommandReply::value(nullptr);
}

CommandReply chosen_opened(const CommandCall& call) {
    try {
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
    opened.run = [&pool, &batches](CommandCall call, ReplyFn reply) {
        pool.post([call = std::move(call), reply = std::move(reply), &batches] { reply(file_opened(call, batches)); });
    };
    commands.add("file_opened", std::move(opened));
    auto reads = std::make_shared<Reads>(batches, pool);
    commands.add("file_size", {4096, [reads](CommandCall call, ReplyFn reply) { run_size(reads, std::move(call), std::move(reply)); }});
    commands.add("file_read", {4096, [reads](CommandCall call, ReplyFn reply) { run_read(reads, std::move(call), std::move(reply)); }});
}

}  // namespace merkalo
