// Chosen files: the newest choice is told once, and a chosen file's bytes are read only while
// the file is the one chosen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/chosen_files.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

// Throws where there is no stamp, so that a broken setup ends the test instead of dereferencing an
// empty optional.
ChosenFile chosen(const std::string& path) {
    auto stamp = stamp_of_path(path);
    if (!stamp) throw std::runtime_error("no stamp: " + path);
    return {path, *stamp};
}

// Keeps a refused read, "(none)", apart from a successful read of no bytes, which gives an empty
// string.
std::string text(const std::optional<BodyBytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
}

// Past the step of the file system's clock, so that a change moves the stamp.
void later() { ::usleep(20'000); }

// Two choices are added before the page asks, and only the second is reported; the first is never
// told but can still be found by its number. Being told does not remove a choice either.
TEST(ChosenFiles, TheNewestChoiceIsToldOnceWithNamesAndSizes) {
    test::ScratchFolder dir;
    test::write_file(dir / "eins.jpg", "abc");
    test::write_file(dir / "zwei.jpg", "defgh");
    ChosenFiles files;
    EXPECT_EQ(files.take_newest(), nullptr);
    std::uint32_t first = files.add({chosen(dir / "eins.jpg")});
    std::uint32_t second = files.add({chosen(dir / "zwei.jpg"), chosen(dir / "eins.jpg")});
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(files.take_newest(), nlohmann::json::parse(R"([)" + std::to_string(second) +
                                                         R"(, [["zwei.jpg", 5], ["eins.jpg", 3]]])"));
    EXPECT_EQ(files.take_newest(), nullptr);
    EXPECT_EQ(files.find(second, 1)->path, dir / "eins.jpg");
    EXPECT_EQ(files.find(first, 0)->path, dir / "eins.jpg");
    // The second choice has two files, so index 2 is just past its end.
    EXPECT_EQ(files.find(second, 2), std::nullopt);
    EXPECT_EQ(files.find(second + 1, 0), std::nullopt);
}

// The limit counts files, not choices, and a choice is dropped whole. With a limit of 4, three and
// three make six, so the first choice goes. Adding five then pushes out the second.
TEST(ChosenFiles, OldChoicesAreForgottenBeyondTheKeptFiles) {
    ChosenFiles files(4);
    const std::vector<ChosenFile> three(3, ChosenFile{"/f", {}});
    std::uint32_t first = files.add(three);
    std::uint32_t second = files.add(three);
    EXPECT_EQ(files.find(first, 0), std::nullopt);
    EXPECT_EQ(files.find(second, 2)->path, "/f");
    // One choice over the limit is kept: it is the one the page asks for.
    std::uint32_t big = files.add(std::vector<ChosenFile>(5, ChosenFile{"/g", {}}));
    EXPECT_EQ(files.find(second, 0), std::nullopt);
    EXPECT_EQ(files.find(big, 4)->path, "/g");
}

// Each case stamps the file, applies its change and then reads with the old stamp. The ranges are
// checked against ten bytes: 10 + 0 is allowed at the very end, 8 + 3 is not.
TEST(ReadUnchanged, ReadsOnlyWhileTheFileIsAsChosen) {
    test::ScratchFolder dir;
    const std::string path = dir / "foto.jpg";
    struct Case {
        const char* what;
        void (*change)(const std::string& path, const std::string& dir);
        std::uint64_t offset, length;
        const char* read;
    } cases[] = {
        {"as chosen", [](const std::string&, const std::string&) {}, 0, 10, "0123456789"},
        {"a range", [](const std::string&, const std::string&) {}, 3, 4, "3456"},
        {"an empty range at the end", [](const std::string&, const std::string&) {}, 10, 0, ""},
        {"beyond the end", [](const std::string&, const std::string&) {}, 8, 3, "(none)"},
        {"rewritten with its size", [](const std::string& p, const std::string&) { test::write_file(p, "0123x56789"); },
         0, 10, "(none)"},
        {"rewritten, its modification time set back",
         [](const std::string& p, const std::string&) {
             // Size and modification time both match the stamp again after this change. What still
             // differs is the status change time, which utimensat moves forward and cannot set
             // back.
             struct stat before {};
             ::stat(p.c_str(), &before);
             test::write_file(p, "0123x56789");
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, p.c_str(), times, 0);
         },
         0, 10, "(none)"},
        {"replaced by another file of the same content",
         [](const std::string& p, const std::string& d) {
             // Written beside the original and renamed over it: path, size and content are the
             // same, but it is another inode.
             test::write_file(d + "/neu", "0123456789");
             std::rename((d + "/neu").c_str(), p.c_str());
         },
         0, 10, "(none)"},
        {"gone", [](const std::string& p, const std::string&) { std::remove(p.c_str()); }, 0, 10, "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for every case, since the one before may have changed, replaced or removed
        // it.
        test::write_file(path, "0123456789");
        ChosenFile file = chosen(path);
        // Must stand between the stamp and the change; otherwise both could fall into the same
        // clock step and the rewrite would go unnoticed.
        later();
        c.change(path, dir.path());
        EXPECT_EQ(text(read_unchanged(file, c.offset, c.length)), c.read);
    }
}

// A folder, a missing path and a character device all give no stamp, so callers have to check the
// result before using it.
TEST(ReadUnchanged, OnlyRegularFilesAreStamped) {
    test::ScratchFolder dir;
    EXPECT_EQ(stamp_of_path(dir.path()), std::nullopt);
    EXPECT_EQ(stamp_of_path(dir / "fehlt"), std::nullopt);
    EXPECT_EQ(stamp_of_path("/dev/null"), std::nullopt);
}

}  // namespace
}  // namespace merkalo
