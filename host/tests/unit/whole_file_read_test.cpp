// drop_read of a whole file, as the page reads a dropped or handed photo: the bytes of an
// announced regular file, or a reason in the photo's words.
#include <gtest/gtest.h>

#include <string>

#include <fstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/command_args.h"
#include "core/file_read.h"
#include "save_test_fakes.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

CommandCall call_with(std::string body, bool main = true, BodyKind kind = BodyKind::Json) {
    CommandCall call;
    call.name = "drop_read";
    call.from_main_window = main;
    call.body_kind = kind;
    call.body.assign(body.begin(), body.end());
    return call;
}

const std::string batch_range = "Ungültige Angaben für „drop_read“: „batch“ muss eine ganze Zahl von 0 bis 4294967295 sein.";
const std::string index_range =
    "Ungültige Angaben für „drop_read“: „index“ muss eine ganze Zahl von 0 bis 18446744073709551615 sein.";
const std::string not_object = "Ungültige Angaben für „drop_read“: Ein JSON-Objekt wird erwartet.";
// No drop announced.
const DropBatches no_drops;

class InlinePool : public WorkerPool {
public:
    void post(std::function<void()> work) override { work(); }
};

// The command as registered, its work run at once on the caller's thread.
struct WholeReads {
    explicit WholeReads(const DropBatches& batches) { register_file_read(table, pool, batches, chosen); }
    CommandReply operator()(CommandCall call) { return test::start(table, std::move(call)).get(); }
    InlinePool pool;
    ChosenFiles chosen;
    CommandTable table;
};

struct DropCase {
    const char* body;
    bool main;
    std::string answer;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.body << (c.main ? "" : " (other window)"); }

class DropRead : public testing::TestWithParam<DropCase> {};

TEST_P(DropRead, AnswersInCheckOrder) {
    const auto& c = GetParam();
    CommandReply reply = WholeReads(no_drops)(call_with(c.body, c.main));
    EXPECT_EQ(reply.kind, CommandReply::Kind::Error) << c.body;
    EXPECT_EQ(reply.text, c.answer) << c.body;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropRead,
    testing::Values(
        DropCase{R"({"batch":1,"index":0})", true, "Nicht verfügbar."},
        DropCase{R"({"batch":4294967295,"index":18446744073709551615})", true, "Nicht verfügbar."},
        DropCase{R"({"index":0,"batch":0})", true, "Nicht verfügbar."},
        DropCase{R"({"index":0,"batch":0,"extra":"x"})", true, "Nicht verfügbar."},
        DropCase{R"({"batch":1,"index":0})", false, "Speichern ist nur im Hauptfenster möglich."},
        DropCase{R"({"batch":1,"index":0,"what":"alles"})", true,
                 "Ungültige Angaben für „drop_read“: „what“ muss „size“ oder „piece“ sein."},
        DropCase{R"({"batch":1,"index":0,"what":2})", true,
                 "Ungültige Angaben für „drop_read“: „what“ muss „size“ oder „piece“ sein."},
        // Argument errors come before the window check, batch before index.
        DropCase{R"({"batch":4294967296,"index":0})", false, batch_range},
        DropCase{R"({"batch":-1,"index":0})", true, batch_range},
        DropCase{R"({"batch":1.5,"index":0})", true, batch_range},
        DropCase{R"({"batch":1.0,"index":0})", true, batch_range},
        DropCase{R"({"batch":1e3,"index":0})", true, batch_range},
        DropCase{R"({"batch":"1","index":0})", true, batch_range},
        DropCase{R"({"batch":null,"index":0})", true, batch_range},
        DropCase{R"({"batch":true,"index":0})", true, batch_range},
        DropCase{R"({"batch":-1,"index":-1})", true, batch_range},
        DropCase{R"({"batch":1})", false, "Ungültige Angaben für „drop_read“: Die Angabe „index“ fehlt."},
        DropCase{R"({"index":0})", true, "Ungültige Angaben für „drop_read“: Die Angabe „batch“ fehlt."},
        DropCase{R"({"batch":1,"index":18446744073709551616})", true, index_range},
        DropCase{R"({"batch":1,"index":-1})", true, index_range},
        DropCase{R"({"batch":1,"index":0.5})", true, index_range},
        DropCase{R"([1,0])", true, not_object},
        DropCase{R"({"batch":1,)", true, not_object},
        DropCase{"", true, not_object}));

TEST(DropReadBody, RawBytesAndOversizedBodiesAreArgumentErrors) {
    WholeReads read(no_drops);
    EXPECT_EQ(read(call_with(R"({"batch":1,"index":0})", true, BodyKind::Raw)).text, not_object);
    CommandCall big = call_with("");
    big.body_over_limit = true;
    EXPECT_EQ(read(big).text, "Ungültige Angaben für „drop_read“: Die Angaben sind zu groß.");
}

TEST(ArgumentReader, Text) {
    ArgumentReader args("save_begin", call_with(R"({"kind":"pdf","n":1})"));
    EXPECT_EQ(args.text("kind"), "pdf");
    EXPECT_THROW(args.text("n"), ArgumentError);
    EXPECT_THROW(args.text("missing"), ArgumentError);
}

// What a drop the host announced answers: the file's bytes, or a text ready to be shown.
class DropReadFiles : public testing::Test {
protected:
    void SetUp() override {
        test::write_file(dir / "foto.jpg", "\xFF\xD8\xFF\xE0 ein Foto");
        test::write_file(dir / "leer.png", "");
        ASSERT_EQ(::symlink((dir / "foto.jpg").c_str(), (dir / "verweis.jpg").c_str()), 0);
        ASSERT_EQ(::symlink((dir / "schleife").c_str(), (dir / "schleife").c_str()), 0);
        ASSERT_EQ(::mkdir((dir / "ordner.jpg").c_str(), 0755), 0);
        ASSERT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0644), 0);
        sized("genau.jpg", photo_file_limit);
        sized("zu-gross.jpg", photo_file_limit + 1);
    }
    void sized(const std::string& name, std::uint64_t size) {
        test::write_file(dir / name, "\xFF\xD8");
        ASSERT_EQ(::truncate((dir / name).c_str(), static_cast<off_t>(size)), 0);
    }
    static CommandCall whole(std::uint32_t batch, std::uint64_t index, bool main = true) {
        return call_with(
            R"({"batch":)" + std::to_string(batch) + R"(,"index":)" + std::to_string(index) + R"(})", main);
    }
    CommandReply read(std::uint32_t batch, std::uint64_t index, bool main = true) { return reads(whole(batch, index, main)); }
    test::ScratchFolder dir;
    DropBatches batches;
    WholeReads reads{batches};
};

TEST_F(DropReadFiles, AnswersTheBytesOrAReason) {
    const std::vector<std::string> names = {"foto.jpg", "verweis.jpg", "leer.png", "genau.jpg",  "zu-gross.jpg",
                                            "ordner.jpg", "fifo.jpg",  "fehlt.jpg", "schleife", "/dev/null"};
    std::vector<std::string> paths;
    for (const auto& n : names) paths.push_back(n.front() == '/' ? n : dir / n);
    std::uint32_t batch = batches.add(paths);

    struct Case {
        std::uint64_t index;
        std::string text;      // the error, or empty for bytes
        std::size_t size = 0;  // bytes answered
    } cases[] = {
        {0, "", 13},
        {1, "", 13},  // a link the user dropped is followed
        {2, "", 0},   // the interface refuses empty data with its own text
        {3, "", photo_file_limit},
        {4, "Bild größer als 32 MiB."},
        {5, "Bild nicht lesbar: Das ist keine gewöhnliche Datei."},
        {6, "Bild nicht lesbar: Das ist keine gewöhnliche Datei."},  // and no wait for a writer
        {7, "Bild nicht lesbar: Datei oder Ordner nicht gefunden."},
        {8, "Bild nicht lesbar: Too many levels of symbolic links (os error 40)"},
        {9, "Bild nicht lesbar: Das ist keine gewöhnliche Datei."},
        {10, "Nicht verfügbar."},  // beyond the drop
    };
    for (const auto& c : cases) {
        CommandReply reply = read(batch, c.index);
        if (c.text.empty()) {
            ASSERT_EQ(reply.kind, CommandReply::Kind::Bytes) << c.index << ": " << reply.text;
            EXPECT_EQ(reply.bytes.size(), c.size) << c.index;
        } else {
            EXPECT_EQ(reply.kind, CommandReply::Kind::Error) << c.index;
            EXPECT_EQ(reply.text, c.text) << c.index;
        }
    }
    CommandReply photo = read(batch, 0);
    EXPECT_EQ(std::string(photo.bytes.begin(), photo.bytes.end()), "\xFF\xD8\xFF\xE0 ein Foto");
}

TEST_F(DropReadFiles, OnlyDropsTheHostAnnouncedFromTheMainWindow) {
    std::uint32_t batch = batches.add({dir / "foto.jpg"});
    EXPECT_EQ(read(batch, 0).kind, CommandReply::Kind::Bytes);
    EXPECT_EQ(read(batch + 1, 0).text, "Nicht verfügbar.");
    EXPECT_EQ(read(batch - 1, 0).text, "Nicht verfügbar.");
    EXPECT_EQ(read(batch, 0, false).text, "Speichern ist nur im Hauptfenster möglich.");
    // The file is read when asked: what the drop names now is what is answered.
    test::write_file(dir / "foto.jpg", "neu");
    EXPECT_EQ(read(batch, 0).bytes.size(), 3u);
    // Forgotten drops are not available any more.
    for (std::size_t i = 0; i < DropBatches::kept; ++i) batches.add({dir / "leer.png"});
    EXPECT_EQ(read(batch, 0).text, "Nicht verfügbar.");
}

// A file read whole is kept as a choice of its own, so that a save can copy it from the file;
// a file not read, or read while it changed, is not.
TEST_F(DropReadFiles, AFileReadWholeBecomesAChoiceASaveCanCopy) {
    ChosenFiles& chosen = reads.chosen;
    const std::uint32_t batch = batches.add({dir / "foto.jpg", dir / "verweis.jpg", dir / "zu-gross.jpg", dir / "fehlt.jpg"});
    auto relayed = [&](std::uint64_t index) { return read(batch, index); };
    ASSERT_EQ(relayed(0).kind, CommandReply::Kind::Bytes);
    EXPECT_EQ(chosen.take_newest(), nlohmann::json::parse(R"([1, [["foto.jpg", 13]]])"));
    ASSERT_EQ(relayed(1).kind, CommandReply::Kind::Bytes);
    EXPECT_EQ(chosen.take_newest(), nlohmann::json::parse(R"([2, [["verweis.jpg", 13]]])"));
    for (std::uint64_t refused : {2, 3}) {
        EXPECT_EQ(relayed(refused).kind, CommandReply::Kind::Error) << refused;
        EXPECT_EQ(chosen.take_newest(), nullptr) << refused;
    }

    auto kept = chosen.find(1, 0);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->path, dir / "foto.jpg");
    auto copied = read_unchanged(*kept, 0, 13);
    ASSERT_TRUE(copied);
    EXPECT_EQ(std::string(copied->begin(), copied->end()), "\xFF\xD8\xFF\xE0 ein Foto");
    // Changed since it was read: the save takes the page's bytes instead.
    ::usleep(20'000);  // past the file system's clock step
    test::write_file(dir / "foto.jpg", "\xFF\xD8\xFF\xE0 ein Bild");
    EXPECT_FALSE(read_unchanged(*kept, 0, 13));
}

// Caps the address space a little above what is in use, so that large allocations fail.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(std::size_t headroom) {
        ::getrlimit(RLIMIT_AS, &saved_);
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit capped = saved_;
        capped.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + headroom;
        ::setrlimit(RLIMIT_AS, &capped);
    }
    ~AddressSpaceCap() { ::setrlimit(RLIMIT_AS, &saved_); }

private:
    rlimit saved_{};
};

// Memory for a file's bytes can run out. An exception out of the work would unwind into the
// worker pool and end the program; the call ends with a reason for that file instead.
TEST_F(DropReadFiles, NoMemoryForTheBytesIsAReason) {
    std::uint32_t batch = batches.add({dir / "genau.jpg"});
    CommandReply reply;
    {
        AddressSpaceCap cap(8 << 20);
        try {
            reply = read(batch, 0);
        } catch (...) {
            reply = CommandReply::refused("threw");
        }
    }
    EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
    EXPECT_EQ(reply.text, "Bild nicht lesbar.");
    // With room again the same file is read.
    EXPECT_EQ(read(batch, 0).bytes.size(), photo_file_limit);
}

// The command's work runs on the pool, not on the caller's thread.
TEST(DropReadCommand, RunsOnThePool) {
    struct QueuePool : WorkerPool {
        std::vector<std::function<void()>> queued;
        void post(std::function<void()> work) override { queued.push_back(std::move(work)); }
    } pool;
    CommandTable commands;
    ChosenFiles chosen;
    register_file_read(commands, pool, no_drops, chosen);
    const CommandSpec* spec = commands.find("drop_read");
    ASSERT_TRUE(spec);
    std::vector<CommandReply> replies;
    spec->run(call_with(R"({"batch":1,"index":0})"), [&](CommandReply r) { replies.push_back(std::move(r)); });
    EXPECT_TRUE(replies.empty());
    ASSERT_EQ(pool.queued.size(), 1u);
    pool.queued[0]();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].text, "Nicht verfügbar.");
}

}  // namespace
}  // namespace merkalo
