// file_read of a size and of pieces, as registered: pieces only of the file whose size was asked,
// and no more bytes held by answers at once than the window's budget.
#include "core/file_read.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "save_test_fakes.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

using test::describe;
using test::json_call;
using test::read_file;
using test::write_file;

// Runs its jobs only when asked, on the test's thread.
class QueuedPool : public WorkerPool {
public:
    void post(std::function<void()> work) override { jobs_.push_back(std::move(work)); }
    void run_all() {
        while (!jobs_.empty()) {
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            job();
        }
    }

private:
    std::deque<std::function<void()>> jobs_;
};

std::string pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed) & 255);
    return bytes;
}

// Pieces of 16 MiB (the most one read answers): the main window's answers hold four at once,
// and 1024 more reads may wait.
constexpr std::uint64_t piece_length = 16 * 1024 * 1024;
constexpr std::size_t held_at_once = 4;
constexpr std::size_t waiting_at_most = 1024;

class FileReads : public ::testing::Test {
protected:
    void SetUp() override { register_file_read(table, pool, batches, chosen); }

    std::uint32_t announce(const std::string& path) { return batches.add({path}); }
    // Calls the command; its reply lands in `replies` once the pool has run.
    void call(const std::string& name, const std::string& args) {
        table.find(name)->run(json_call(name, args), [this](CommandReply r) { replies.push_back(std::move(r)); });
    }
    std::string answer(const std::string& name, const std::string& args) {
        call(name, args);
        pool.run_all();
        CommandReply r = std::move(replies.back());
        replies.pop_back();
        return r.kind == CommandReply::Kind::Bytes ? std::string(r.bytes.begin(), r.bytes.end()) : describe(r);
    }
    static std::string piece(std::uint32_t batch, std::uint64_t offset, std::uint64_t length) {
        return R"({"batch":)" + std::to_string(batch) + R"(,"index":0,"what":"piece","offset":)" + std::to_string(offset) +
               R"(,"length":)" + std::to_string(length) + "}";
    }
    static std::string size(std::uint32_t batch) {
        return R"({"batch":)" + std::to_string(batch) + R"(,"index":0,"what":"size"})";
    }

    test::ScratchFolder dir;
    DropBatches batches;
    ChosenFiles chosen;
    QueuedPool pool;
    CommandTable table;
    std::vector<CommandReply> replies;
};

TEST_F(FileReads, AnswersHoldNoMoreThanTheBudgetAndTheReadsBeyondWaitInOrder) {
    const std::string file = dir / "gross.merkalobilder";
    const std::string content = pattern(2 * piece_length + 5, 3);
    write_file(file, content);
    const std::uint32_t batch = announce(file);

    const std::size_t reads = 2 * (held_at_once);
    for (std::size_t k = 0; k < reads; ++k) call("drop_read", piece(batch, (k % 2) * piece_length + k, piece_length));
    pool.run_all();
    // Each answer holds its bytes until it is let go; only as many as the budget takes are read.
    ASSERT_EQ(replies.size(), held_at_once);
    replies.erase(replies.begin());
    pool.run_all();
    EXPECT_EQ(replies.size(), held_at_once);
    while (!replies.empty()) {
        replies.clear();
        pool.run_all();
    }

    // The same again, each answer checked as it comes: in the order asked, and whole.
    std::vector<std::string> got;
    for (std::size_t k = 0; k < reads; ++k) call("drop_read", piece(batch, (k % 2) * piece_length + k, piece_length));
    for (pool.run_all(); !replies.empty(); pool.run_all()) {
        for (auto& r : replies) {
            ASSERT_EQ(r.kind, CommandReply::Kind::Bytes) << describe(r);
            got.emplace_back(r.bytes.begin(), r.bytes.end());
        }
        replies.clear();
    }
    ASSERT_EQ(got.size(), reads);
    for (std::size_t k = 0; k < reads; ++k) {
        const std::size_t from = (k % 2) * piece_length + k;
        EXPECT_TRUE(got[k] == content.substr(from, piece_length)) << "read " << k;
    }

    // Beyond the reads that may wait, a read is refused at once.
    for (std::size_t k = 0; k < held_at_once; ++k) call("drop_read", piece(batch, 0, piece_length));
    pool.run_all();
    const std::size_t held = replies.size();
    for (std::size_t k = 0; k < waiting_at_most; ++k) call("drop_read", piece(batch, 0, 1));
    pool.run_all();
    EXPECT_EQ(replies.size(), held);
    call("drop_read", piece(batch, 0, 1));
    pool.run_all();
    ASSERT_EQ(replies.size(), held + 1);
    EXPECT_EQ(describe(replies.back()), "error: Zu viele Lesevorgänge auf einmal. Bitte versuchen Sie es erneut.");
}

TEST_F(FileReads, APieceOfAFileChangedSinceItsSizeWasAskedIsRefused) {
    const std::string file = dir / "projekt.merkalobilder";
    const std::string old = pattern(4096, 1), other = pattern(4096, 2);
    const std::string changed = "error: Die Datei hat sich während des Öffnens geändert. Bitte versuchen Sie es erneut.";
    struct Case {
        const char* change;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"replaced by another file", [&] {
             write_file(dir / "neu", other);
             ASSERT_EQ(std::rename((dir / "neu").c_str(), file.c_str()), 0);
         }},
        {"written in place, same size", [&] {
             int fd = ::open(file.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
             ::close(fd);
         }},
        {"cut short", [&] { ASSERT_EQ(::truncate(file.c_str(), 100), 0); }},
        {"grown", [&] {
             int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
             ASSERT_EQ(::write(fd, "x", 1), 1);
             ::close(fd);
         }},
    };
    for (const auto& c : cases) {
        write_file(file, old);
        // Older than any change the case makes, even on a coarse clock.
        struct timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
        const std::uint32_t batch = announce(file);
        EXPECT_EQ(answer("drop_read", size(batch)), "4096") << c.change;
        EXPECT_EQ(answer("drop_read", piece(batch, 0, 20)), old.substr(0, 20)) << c.change;
        c.make();
        EXPECT_EQ(answer("drop_read", piece(batch, 20, 100)), changed) << c.change;
        EXPECT_EQ(answer("drop_read", piece(batch, 0, 20)), changed) << c.change;
        // Asking the size again starts a new reading of the file as it is now.
        const std::string now = read_file(file);
        EXPECT_EQ(answer("drop_read", size(batch)), std::to_string(now.size())) << c.change;
        EXPECT_EQ(answer("drop_read", piece(batch, 20, 50)), now.substr(20, 50)) << c.change;
    }

    // A piece read without asking the size (the head a file is known by) is the file as it is.
    write_file(file, other);
    EXPECT_EQ(answer("drop_read", piece(announce(file), 1, 3)), other.substr(1, 3));
}

TEST_F(FileReads, UnknownMembersAndFilesThatAreNoneAreRefused) {
    const std::string file = dir / "a.merkalobilder";
    write_file(file, "MerkaloBilder/2\n");
    const std::string fifo = dir / "fifo.merkalobilder";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::mkdir((dir / "ordner.merkalobilder").c_str(), 0700);
    const std::string b = std::to_string(announce(file));
    const std::string unknown = "error: Ungültige Angaben für „drop_read“: Die Angabe „extra“ ist unbekannt.";
    const std::string not_a_file = "error: Datei nicht lesbar: Das ist keine gewöhnliche Datei.";
    struct Case {
        std::string command, args, reply;
    };
    const Case cases[] = {
        {"drop_read", R"({"batch":)" + b + R"(,"index":0,"what":"size","extra":1})", unknown},
        {"drop_read", R"({"batch":)" + b + R"(,"index":0,"what":"piece","offset":0,"length":4,"extra":null})", unknown},
        // A missing one is named before an unknown one.
        {"drop_read", R"({"batch":)" + b + R"(,"index":0,"what":"piece","offset":0,"extra":4})",
         "error: Ungültige Angaben für „drop_read“: Die Angabe „length“ fehlt."},
        // The range belongs to a piece only.
        {"drop_read", R"({"batch":)" + b + R"(,"index":0,"what":"size","offset":0})",
         "error: Ungültige Angaben für „drop_read“: Die Angabe „offset“ ist unbekannt."},
        {"drop_read", R"({"batch":)" + b + R"(,"index":0,"what":"piece","offset":0,"length":4})", "Merk"},
        {"drop_read", size(announce(fifo)), not_a_file},
        {"drop_read", piece(announce(fifo), 0, 4), not_a_file},
        {"drop_read", size(announce(dir / "ordner.merkalobilder")), not_a_file},
        {"drop_read", size(announce(dir / "weg.merkalobilder")), "error: Datei nicht lesbar: Datei oder Ordner nicht gefunden."},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(c.command, c.args), c.reply) << c.args;
}

}  // namespace
}  // namespace merkalo
