/*
 * Tests saving against real files in a scratch folder: check_target judges a path and resolves its
 * folder, PendingFile holds the new content in a temporary file beside the target, and commit puts
 * it in place. The fixture's start chains these steps up to the point where commit is due, so a
 * test can look at the temporary file or disturb the folder in between. Expected errors are
 * compared as whole German sentences, and a result of std::nullopt stands for success. Several
 * tests change the process-wide file mode mask, which the fixture sets again before each test.
 */
#include "core/save_target.h"

#include <functional>
#include <regex>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "save_test_support.h"

namespace merkalo {
namespace {

using test::mode_of;
using test::read_file;
using test::temp_files;
using test::write_file;

// These must equal the texts from check_target and commit character for character, so a reworded
// message has to be changed here too.
const std::string kNotAPath = "Bitte wählen Sie einen vollständigen lokalen Dateipfad.";
const std::string kRedirected = "Bitte wählen Sie einen lokalen Ordner ohne Umleitung.";
const std::string kNotWritable = "Bitte wählen Sie eine beschreibbare Datei, keinen Ordner oder Link.";
const std::string kChanged = "Der Zielordner hat sich während des Speicherns geändert.";

class SaveTargetTest : public ::testing::Test {
protected:
    // The mask belongs to the process and outlives a test, so one that sets it to 0 would
    // otherwise alter the modes seen by the next.
    void SetUp() override { ::umask(022); }

    // A save of `content` up to the point where `commit` is due.
    PendingFile start(const std::string& path, const std::string& content) {
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one. The resolved checked.target, not the caller's
        // path, goes on to create.
        TargetCheck checked = check_target(path);
        EXPECT_TRUE(checked.ok()) << checked.message;
        PendingFile p = created(checked.target);
        auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
        EXPECT_EQ(write_block(p.file(), bytes), std::nullopt);
        return p;
    }
    // A pending file that the test needs to exist; the test fails when none could be made.
    static PendingFile created(const std::string& target) {
        // Throwing ends the test at once; continuing would dereference an empty optional.
        PendingFile::Created c = PendingFile::create(target);
        if (!c.file) throw std::runtime_error("no temporary file beside " + target + ": " + os_error_text(c.error));
        return std::move(*c.file);
    }

    test::ScratchFolder dir;
};

TEST_F(SaveTargetTest, RefusesPathsThatAreNotAbsoluteAndClean) {
    // The "./" and "../" cases lead to folders that exist, so it is their spelling that is
    // refused. The explicit length 12 (5 for "/tmp/", then "a", the null byte and 5 for "b.pdf")
    // keeps the null byte inside the string; without it the path would end after "/tmp/a".
    const std::string cases[] = {
        "",
        "/",
        "relative.pdf",
        dir / "a//b.pdf",
        dir / "./b.pdf",
        dir / "../b.pdf",
        dir / "sub/",
        dir / ".",
        std::string("/tmp/a\0b.pdf", 12),
    };
    for (const auto& path : cases) EXPECT_EQ(check_target(path).message, kNotAPath) << path;
}

TEST_F(SaveTargetTest, RefusesFoldersThatCannotBeReachedOrAreNoFolders) {
    // A regular file in the place of a folder gives two different errors. In "plain/sub/x.pdf" the
    // lookup of the folder has to pass through it and the system refuses; in "plain/x.pdf" the
    // lookup succeeds but finds something that is no folder.
    write_file(dir / "plain", "x");
    ::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str());
    // The name of 300 characters is over the usual Linux limit of 255 bytes. Its error shows the
    // fallback for codes without a German text: the system's own wording plus the number.
    struct Case {
        std::string path, message;
    } cases[] = {
        {dir / "missing/x.pdf", "Zielordner nicht zugänglich: Datei oder Ordner nicht gefunden."},
        {dir / "dangling/x.pdf", "Zielordner nicht zugänglich: Datei oder Ordner nicht gefunden."},
        {dir / "plain/sub/x.pdf", "Zielordner nicht zugänglich: Ein Teil des Pfads ist kein Ordner."},
        {dir / "plain/x.pdf", kRedirected},
        {dir / std::string(300, 'n'), "Zieldatei nicht zugänglich: File name too long (os error 36)"},
    };
    for (const auto& c : cases) EXPECT_EQ(check_target(c.path).message, c.message) << c.path;
}

TEST_F(SaveTargetTest, AcceptsOnlyRegularFilesWithAWriteBit) {
    write_file(dir / "file.pdf", "old");
    ::mkdir((dir / "folder.pdf").c_str(), 0755);
    ::symlink((dir / "file.pdf").c_str(), (dir / "link.pdf").c_str());
    ::mkfifo((dir / "pipe.pdf").c_str(), 0644);
    // One write bit is enough, whoever it belongs to: 0200 and 0020 pass, 0444 does not. The rows
    // share file.pdf and run in order, so a mode set by one row lasts until the next chmod.
    struct Case {
        std::string name;
        mode_t mode;  // applied to the entry unless 0
        bool accepted;
    } cases[] = {
        {"new.pdf", 0, true},         {"file.pdf", 0644, true},   {"file.pdf", 0200, true},
        {"file.pdf", 0020, true},     {"file.pdf", 0444, false},  {"file.pdf", 0000, false},
        {"folder.pdf", 0, false},     {"link.pdf", 0, false},     {"pipe.pdf", 0, false},
    };
    // The test looks at the bits, not at who may write: it holds for root as well.
    for (const auto& c : cases) {
        if (c.mode) ::chmod((dir / c.name).c_str(), c.mode);
        TargetCheck checked = check_target(dir / c.name);
        if (c.accepted) {
            EXPECT_TRUE(checked.ok()) << c.name << " " << std::oct << c.mode << ": " << checked.message;
            EXPECT_EQ(checked.target, dir / c.name);
        } else {
            EXPECT_EQ(checked.message, kNotWritable) << c.name << " " << std::oct << c.mode;
        }
    }
}

// The link is resolved when the path is checked, so the pending file already carries the real
// folder in its target, and the save leaves the link itself in place.
TEST_F(SaveTargetTest, FolderThroughALinkResolvesToTheRealFolder) {
    ::mkdir((dir / "real").c_str(), 0755);
    ::symlink((dir / "real").c_str(), (dir / "via").c_str());
    PendingFile p = start(dir / "via/x.pdf", "new");
    EXPECT_EQ(p.target(), dir / "real/x.pdf");
    EXPECT_EQ(p.commit(), std::nullopt);
    EXPECT_EQ(read_file(dir / "real/x.pdf"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "via"));

    // A file directly in the root folder: "/" joins without a doubled slash.
    EXPECT_EQ(check_target("/merkalo-no-such-file.pdf").target, "/merkalo-no-such-file.pdf");
}

TEST_F(SaveTargetTest, TemporaryFileIsAHiddenExclusiveWriteOnlyFileBesideTheTarget) {
    PendingFile temp = created(dir / "x.pdf");
    // Skips the folder and the slash after it, leaving the bare file name for the pattern.
    std::string name = temp.path().substr(dir.path().size() + 1);
    EXPECT_EQ(temp.path().substr(0, dir.path().size() + 1), dir.path() + "/");
    EXPECT_TRUE(std::regex_match(name, std::regex("\\.merkalobilder-" + std::to_string(::getpid()) + "-[0-9]{19,}\\.tmp")))
        << name;
    EXPECT_EQ(mode_of(temp.path()), 0600u);
    // The access mode is a field of values, not single bits, so it is masked out before comparing.
    // Close-on-exec belongs to the descriptor and needs F_GETFD instead.
    EXPECT_EQ(::fcntl(temp.file(), F_GETFL) & O_ACCMODE, O_WRONLY);
    EXPECT_TRUE(::fcntl(temp.file(), F_GETFD) & FD_CLOEXEC);

    temp.cleanup();
    EXPECT_EQ(temp.file(), -1);
    EXPECT_TRUE(temp_files(dir.path()).empty());
    temp.cleanup();  // a second time does nothing

    PendingFile::Created none = PendingFile::create(dir / "missing/x.pdf");
    EXPECT_FALSE(none.file);
    EXPECT_EQ(os_error_text(none.error), "Datei oder Ordner nicht gefunden.");
}

// Every way a pending file can end: it is deleted exactly once, and a committed one's clean-up
// leaves the target alone.
TEST_F(SaveTargetTest, PendingFileIsDeletedWhenDroppedAndOnlyThen) {
    write_file(dir / "kept.pdf", "old");
    // Each action gets a live pending file, and the inner block below destroys it before the
    // folder is examined. In the last row the assignment must delete the file for x.pdf, and the
    // destructor then the one for other.pdf.
    struct Case {
        const char* what;
        std::function<void(PendingFile&)> end;
    } cases[] = {
        {"dropped", [](PendingFile&) {}},
        {"cleaned up, then dropped", [](PendingFile& p) { p.cleanup(); }},
        {"moved away and the new owner dropped", [](PendingFile& p) { PendingFile taken = std::move(p); }},
        {"replaced by another", [&](PendingFile& p) { p = created(dir / "other.pdf"); }},
    };
    for (const auto& c : cases) {
        {
            PendingFile p = created(dir / "x.pdf");
            c.end(p);
        }
        EXPECT_TRUE(temp_files(dir.path()).empty()) << c.what;
    }

    // After a commit the temporary file has become the target, so neither an explicit cleanup nor
    // the destructor of a later owner may delete anything.
    PendingFile p = start(dir / "kept.pdf", "new");
    ASSERT_EQ(p.commit(), std::nullopt);
    p.cleanup();
    { PendingFile gone = std::move(p); }
    EXPECT_EQ(read_file(dir / "kept.pdf"), "new");
    EXPECT_TRUE(temp_files(dir.path()).empty());
}

TEST_F(SaveTargetTest, CommitReplacesTheTargetWithTheTemporaryFilesBits) {
    write_file(dir / "old.pdf", "old content", 0644);
    write_file(dir / "locked.pdf", "old content", 0200);
    for (std::string name : {"old.pdf", "locked.pdf", "fresh.pdf"}) {
        PendingFile p = start(dir / name, "new content");
        // For fresh.pdf nothing exists yet, which read_file gives as an empty string.
        EXPECT_EQ(read_file(dir / name), name == "fresh.pdf" ? "" : "old content");  // untouched until commit
        EXPECT_EQ(p.commit(), std::nullopt) << name;
        // An empty path marks that no temporary file is left to delete.
        EXPECT_TRUE(p.path().empty());
        EXPECT_EQ(read_file(dir / name), "new content") << name;
        EXPECT_EQ(mode_of(dir / name), 0600u) << name;
    }
    EXPECT_TRUE(temp_files(dir.path()).empty());
}

// The program's own data: whatever the mask, and whatever the file it replaces allowed.
TEST_F(SaveTargetTest, OwnerCommitStaysPrivateWhateverTheMask) {
    ::umask(0);
    // With a mask of 0 nothing is taken from a requested mode, so the 0600 below can only come
    // from the save code.
    write_file(dir / "shared.json", "old", 0666);
    for (std::string name : {"shared.json", "fresh.json"}) {
        PendingFile p = start(dir / name, "new");
        EXPECT_EQ(p.commit(FileAccess::Owner), std::nullopt) << name;
        EXPECT_EQ(mode_of(dir / name), 0600u) << name;
    }
}

// A user's file: new ones as the mask allows, replaced ones as they were; private while written.
TEST_F(SaveTargetTest, UserFileCommitTakesTheMaskOrTheReplacedFilesMode) {
    // A new file gets 0666 without the mask's bits: 0666 with mask 027 gives 0640. For a replaced
    // file the mask plays no part: 0664 stays 0664 even under 077.
    struct Case {
        mode_t mask;
        mode_t before;  // 0: no file yet
        mode_t after;
    } cases[] = {
        {022, 0, 0644}, {002, 0, 0664}, {077, 0, 0600}, {027, 0, 0640},
        {077, 0640, 0640}, {077, 0664, 0664}, {022, 0600, 0600}, {022, 0200, 0200}, {0, 0644, 0644},
    };
    for (const auto& c : cases) {
        ::umask(c.mask);
        // The numbers come out in decimal, so mask 022 without an earlier file gives
        // "report-18-0.pdf". No two rows share a pair, so none meets the file of another.
        std::string name = "report-" + std::to_string(c.mask) + "-" + std::to_string(c.before) + ".pdf";
        if (c.before) write_file(dir / name, "old", c.before);
        PendingFile p = start(dir / name, "new");
        EXPECT_EQ(mode_of(p.path()), 0600u) << name;
        EXPECT_EQ(file_creation_mask(), c.mask);
        EXPECT_EQ(p.commit(FileAccess::UserFile), std::nullopt) << name;
        EXPECT_EQ(read_file(dir / name), "new") << name;
        EXPECT_EQ(mode_of(dir / name), c.after) << name;
    }
    EXPECT_TRUE(temp_files(dir.path()).empty());
}

// Colleagues of a shared folder's group keep reading the replaced report. Only a group the user
// belongs to can be given (root: any); another one leaves the user's own.
TEST_F(SaveTargetTest, UserFileCommitKeepsTheReplacedFilesGroupWherePermitted) {
    gid_t other = 0;
    // The first call only counts the groups; the second fills the list and returns how many it
    // wrote, which trims the spare slot.
    std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)) + 1);
    groups.resize(static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
    if (::geteuid() == 0) other = 4242;
    // A group equal to the effective one would prove nothing, since a new file normally gets that
    // group anyway. For root the value is already set and the loop changes nothing.
    for (gid_t g : groups)
        if (!other && g != ::getegid()) other = g;
    if (!other) GTEST_SKIP() << "the user belongs to no second group";

    write_file(dir / "team.pdf", "old", 0664);
    // An owner of -1 leaves the owner as it is and changes only the group.
    ASSERT_EQ(::chown((dir / "team.pdf").c_str(), static_cast<uid_t>(-1), other), 0);
    ::chmod((dir / "team.pdf").c_str(), 0664);  // chown may clear bits
    PendingFile p = start(dir / "team.pdf", "new");
    EXPECT_EQ(p.commit(FileAccess::UserFile), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "team.pdf").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, other);
    // The mask 07777 includes the set-id and sticky bits, so a stray one would fail the test too.
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

// What another program may do to the folder or the target while the blocks arrive.
TEST_F(SaveTargetTest, CommitRefusesATargetThatChangedAndLeavesNoTemporaryFile) {
    // Each change runs after the content is written and before commit, so the first check of the
    // path has already passed.
    struct Case {
        const char* what;
        std::function<void(const test::ScratchFolder&)> change;
        std::string message;
    } cases[] = {
        {"folder renamed", [](auto& d) { std::filesystem::rename(d / "work", d / "moved"); },
         "Zielordner nicht zugänglich: Datei oder Ordner nicht gefunden."},
        {"folder replaced by a link to another folder",
         [](auto& d) {
             std::filesystem::rename(d / "work", d / "moved");
             ::mkdir((d / "elsewhere").c_str(), 0755);
             ::symlink((d / "elsewhere").c_str(), (d / "work").c_str());
         },
         kChanged},
        {"folder replaced by a new folder of the same name",
         [](auto& d) {
             // The path still resolves to the same name, so the folder check has nothing to object
             // to; the temporary file, however, went away with the renamed folder, and the save
             // itself fails.
             std::filesystem::rename(d / "work", d / "moved");
             ::mkdir((d / "work").c_str(), 0755);
         },
         "Speichern fehlgeschlagen: Datei oder Ordner nicht gefunden."},
        {"target replaced by a folder",
         [](auto& d) {
             std::filesystem::remove(d / "work/x.pdf");
             ::mkdir((d / "work/x.pdf").c_str(), 0755);
         },
         kNotWritable},
        {"target replaced by a link",
         [](auto& d) {
             std::filesystem::remove(d / "work/x.pdf");
             ::symlink((d / "work/other").c_str(), (d / "work/x.pdf").c_str());
         },
         kNotWritable},
        {"target made read-only", [](auto& d) { ::chmod((d / "work/x.pdf").c_str(), 0444); }, kNotWritable},
    };
    for (const auto& c : cases) {
        // The changes wreck the tree, so each row gets its own. The target sits one level down, in
        // "work", so that its folder can be renamed while the scratch folder stays.
        test::ScratchFolder d;
        ::mkdir((d / "work").c_str(), 0755);
        write_file(d / "work/x.pdf", "old");
        PendingFile p = start(d / "work/x.pdf", "new");
        c.change(d);
        EXPECT_EQ(p.commit(), c.message) << c.what;
        // Checked while p is still alive: the failed commit has to clean up by itself, without
        // waiting for the destructor.
        EXPECT_TRUE(temp_files(d.path()).empty()) << c.what;
        EXPECT_EQ(p.file(), -1);
        // The old file, wherever it went, is as it was; nothing new carries the target's name.
        for (auto& entry : std::filesystem::recursive_directory_iterator(d.path())) {
            // The walk also enters "moved", so a temporary file carried off there would show up by
            // its content "new".
            if (!entry.is_regular_file()) continue;
            EXPECT_EQ(read_file(entry.path()), "old") << c.what << " " << entry.path();
        }
    }
}

TEST_F(SaveTargetTest, WriteBlockReportsTheSystemError) {
    // On Linux every write to this device fails with "no space left", which gives a full disk
    // without filling one.
    int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::uint8_t byte = 1;
    EXPECT_EQ(write_block(fd, std::span(&byte, 1)), "Speichern fehlgeschlagen: Kein Speicherplatz mehr frei.");
    ::close(fd);
}

}  // namespace
}  // namespace merkalo
