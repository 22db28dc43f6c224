#include "core/file_read.h"
#include "core/descriptor.h"
#include "core/host_texts.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/command_args.h"
#include "core/error_text.h"
#include "core/read_budget.h"

namespace merkalo {
namespace {

enum class ReadWhat { size, piece, whole };

// What a read tells the user: a whole read is a photo's, the others a project file's.
struct ReadTexts {
    const char* not_available;
    const char* unreadable;
    const char* not_regular;
    const char* too_large;
    const char* failed;
};

constexpr ReadTexts file_texts{file_not_available, file_unreadable, file_not_regular, nullptr, file_failed};
constexpr ReadTexts photo_texts{photo_not_available, photo_unreadable, photo_not_regular, photo_too_large, photo_failed};

const ReadTexts& texts_of(ReadWhat what) { return what == ReadWhat::whole ? photo_texts : file_texts; }

CommandReply unreadable(const ReadTexts& texts, int error_number) {
    return CommandReply::error(std::string(texts.unreadable) + os_error_text(error_number));
}

// Opens a regular file of at most `most` bytes for reading, or answers why not; `st` is then the
// open file's. Looked at before opening, so that no device or FIFO is ever opened, and again once
// open, in case the path was swapped meanwhile; O_NONBLOCK keeps an open of a FIFO swapped in
// from waiting for a writer.
std::optional<CommandReply> open_regular(const std::string& path, const ReadTexts& texts, std::uint64_t most,
                                         Descriptor& file, struct stat& st) {
    if (::stat(path.c_str(), &st) != 0) return unreadable(texts, errno);
    if (!S_ISREG(st.st_mode)) return CommandReply::error(texts.not_regular);
    if (static_cast<std::uint64_t>(st.st_size) > most) return CommandReply::error(texts.too_large);
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0) return unreadable(texts, errno);
    if (::fstat(file.fd, &st) != 0) return unreadable(texts, errno);
    if (!S_ISREG(st.st_mode)) return CommandReply::error(texts.not_regular);
    return std::nullopt;
}

constexpr std::uint64_t any_size = std::numeric_limits<std::uint64_t>::max();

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

// What the command keeps between calls, shared by its calls and by the pieces waiting for room.
struct Reads {
    Reads(const DropBatches& b, ChosenFiles& c, WorkerPool& p) : batches(b), chosen(c), pool(p) {}
    const DropBatches& batches;
    ChosenFiles& chosen;
    WorkerPool& pool;
    SizedFiles sized;
    ReadBudget budget{file_read_budget, file_reads_waiting};
};

struct Request {
    ReadWhat what = ReadWhat::size;
    std::uint32_t batch = 0;
    std::uint64_t index = 0, offset = 0, length = 0;
    std::string path;
};

// Without `what` the call reads a photo whole, as the drop relay always has.
ReadWhat what_of(const ArgumentReader& args) {
    if (!args.has("what")) return ReadWhat::whole;
    return args.one_of("what", {"size", "piece"}) == 0 ? ReadWhat::size : ReadWhat::piece;
}

// Arguments, window, limit and the announced file, in that order: the request, or the refusal.
struct Checked {
    std::optional<Request> request;
    CommandReply refusal;
};

Checked checked(const CommandCall& call, const DropBatches& batches) {
    Request request;
    try {
        ArgumentReader args(announced_read, call);
        request.batch = args.u32("batch");
        request.index = args.u64("index");
        request.what = what_of(args);
        // A piece or a size is refused with a member it does not know; a whole read keeps the
        // drop relay's call, which passes over members it does not read.
        if (request.what == ReadWhat::piece) {
            request.offset = args.u64("offset");
            request.length = args.u64("length");
            args.no_others({"batch", "index", "what", "offset", "length"});
        } else if (request.what == ReadWhat::size) {
            args.no_others({"batch", "index", "what"});
        }
    } catch (const ArgumentError& e) {
        return {std::nullopt, CommandReply::error(e.what())};
    }
    if (!call.from_main_window) return {std::nullopt, CommandReply::error(std::string(texts::main_window_only))};
    if (request.length > file_piece) return {std::nullopt, CommandReply::error(file_piece_too_large)};
    // Only files the host announced itself.
    auto path = batches.path(request.batch, request.index);
    if (!path) return {std::nullopt, CommandReply::error(texts_of(request.what).not_available)};
    request.path = std::move(*path);
    return {std::move(request), {}};
}

CommandReply size_of(Reads& reads, const Request& request) {
    Descriptor file;
    struct stat st {};
    if (auto refusal = open_regular(request.path, file_texts, any_size, file, st)) return std::move(*refusal);
    auto stamp = stamp_of_descriptor(file.fd);
    if (!stamp) return CommandReply::error(file_failed);
    reads.sized.remember(request.batch, request.index, *stamp);
    return CommandReply::value(stamp->size);
}

// The piece, read only while the file is the one whose size was asked (where it was) and
// unchanged from before the read to after it.
CommandReply read_piece(Reads& reads, const Request& request, ReadBudget::Lease lease) {
    Descriptor file;
    struct stat st {};
    if (auto refusal = open_regular(request.path, file_texts, any_size, file, st)) return std::move(*refusal);
    const auto before = stamp_of_descriptor(file.fd);
    const auto sized = reads.sized.find(request.batch, request.index);
    if (!before || (sized && *sized != *before)) return CommandReply::error(file_changed);

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(request.length));
    std::size_t used = 0;
    while (used < bytes.size()) {
        ssize_t n = ::pread(file.fd, bytes.data() + used, bytes.size() - used,
                            static_cast<off_t>(request.offset + used));
        if (n < 0) {
            if (errno == EINTR) continue;
            return unreadable(file_texts, errno);
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (stamp_of_descriptor(file.fd) != before) return CommandReply::error(file_changed);
    bytes.resize(used);
    return CommandReply::raw(std::move(bytes), std::move(lease));
}

// A photo read whole and unchanged becomes a choice a save can copy.
CommandReply read_photo(Reads& reads, const Request& request) {
    auto read = read_whole_file(request.path);
    if (read.stamp) reads.chosen.add({ChosenFile{request.path, *read.stamp}});
    return std::move(read.reply);
}

// Runs on a worker thread: an exception there would unwind into the pool and end the whole
// program, open project and all; the page gets a reason for this file instead.
template <class Work>
CommandReply guarded(const ReadTexts& texts, Work work) {
    try {
        return work();
    } catch (...) {
        return CommandReply::error(texts.failed);
    }
}

// Checked on the pool; a piece is then read once its length fits the budget, and its answer
// holds the lease.
void run(const std::shared_ptr<Reads>& reads, CommandCall call, ReplyFn reply) {
    reads->pool.post([reads, call = std::move(call), reply = std::move(reply)]() mutable {
        Checked check;
        try {
            check = checked(call, reads->batches);
        } catch (...) {
            check.refusal = CommandReply::error(file_failed);
        }
        if (!check.request) return reply(std::move(check.refusal));
        Request& request = *check.request;
        const ReadTexts& texts = texts_of(request.what);
        switch (request.what) {
            case ReadWhat::size: return reply(guarded(texts, [&] { return size_of(*reads, request); }));
            case ReadWhat::whole: return reply(guarded(texts, [&] { return read_photo(*reads, request); }));
            case ReadWhat::piece: break;
        }
        const std::uint64_t length = request.length;
        auto start = [reads, request = std::move(request), reply](ReadBudget::Lease lease) mutable {
            reads->pool.post([reads, request = std::move(request), reply = std::move(reply), lease = std::move(lease)]() mutable {
                reply(guarded(file_texts, [&] { return read_piece(*reads, request, std::move(lease)); }));
            });
        };
        if (!reads->budget.admit(length, std::move(start))) reply(CommandReply::error(file_reads_too_many));
    });
}

}  // namespace

WholeFile read_whole_file(const std::string& path) {
    Descriptor file;
    struct stat st {};
    if (auto refusal = open_regular(path, photo_texts, photo_file_limit, file, st)) return {std::move(*refusal), std::nullopt};
    const auto before = stamp_of_descriptor(file.fd);

    // The file may still grow while it is read: never more than one byte beyond the limit.
    const std::size_t ceiling = photo_file_limit + 1;
    std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), photo_file_limit) + 1);
    std::size_t used = 0;
    while (true) {
        if (used == bytes.size()) {
            if (bytes.size() >= ceiling) break;
            bytes.resize(std::min(bytes.size() * 2, ceiling));
        }
        ssize_t n = ::read(file.fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {unreadable(photo_texts, errno), std::nullopt};
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > photo_file_limit) return {CommandReply::error(photo_too_large), std::nullopt};
    bytes.resize(used);
    // A write while reading moves the stamp: then the bytes are not known to be the file's.
    auto after = stamp_of_descriptor(file.fd);
    if (!before || after != before || after->size != used) after.reset();
    return {CommandReply::raw(std::move(bytes)), after};
}

void register_file_read(CommandTable& commands, WorkerPool& pool, const DropBatches& batches, ChosenFiles& chosen) {
    auto reads = std::make_shared<Reads>(batches, chosen, pool);
    commands.add(announced_read, {4096, [reads](CommandCall call, ReplyFn reply) { run(reads, std::move(call), std::move(reply)); }});
}

}  // namespace merkalo
