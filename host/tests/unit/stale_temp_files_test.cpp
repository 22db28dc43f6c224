/*
 * Checks how temporary files left behind by saves that never finished are recognised and cleared.
 * A file goes only if its name has the exact pattern, the process id in that name no longer runs,
 * and it is at least kStaleAfterSeconds old. The first tests take the name parser and the process
 * check alone, the next runs the removal with a fixed clock and a process check of its own, and
 * the last goes through PendingFile::create with real ones. Files are aged by setting their times
 * after they are written, since writing would make them new again.
 */
#include "core/stale_temp_files.h"

#include <algorithm>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/save_target.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

using test::read_file;
using test::write_file;

// These ids are matched only against the process check passed in by the removal test, which calls
// kRunning alone running. Whether such processes exist on the machine does not matter there.
constexpr long kDead = 4242;
constexpr long kRunning = 4343;
constexpr std::int64_t kNow = 1'800'000'000;
// The limit itself, so that the cases sit right on the edge: an age of kDay is removed, kDay - 1
// is kept.
constexpr std::int64_t kDay = kStaleAfterSeconds;

// Sets access and modification time alike. AT_SYMLINK_NOFOLLOW ages a link itself; without it the
// call would change the file the link leads to.
void set_mtime(const std::string& path, std::int64_t seconds) {
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A process id that surely ran here and has ended: a child that exited and was reaped.
long ended_pid() {
    // The child leaves through _exit, so it runs none of the exit handlers and flushes none of the
    // buffers copied from the test program. It must also be reaped: until then it stays a zombie
    // that still holds its id.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// The id runs from 1 to 2147483647 and the second number has at most 39 digits. Neither may have a
// leading zero, yet a plain 0 is fine as the second number: "-1-0" passes, "-4242-01" does not.
TEST(StaleTempFiles, OnlyTheExactNameCarriesAProcessId) {
    struct Case {
        const char* name;
        long pid;  // 0: not a temporary file of this program
    } cases[] = {
        {".merkalobilder-4242-1800000000123456789.tmp", 4242},
        {".merkalobilder-1-0.tmp", 1},
        {".merkalobilder-2147483647-1.tmp", 2147483647},
        {".merkalobilder-4242-340282366920938463463374607431768211455.tmp", 4242},  // 2^128 - 1
        {".merkalobilder-4242-3402823669209384634633746074317682114550.tmp", 0},    // 40 digits
        {"merkalobilder-4242-1.tmp", 0},
        {".merkalobilder-4242-1.tmp~", 0},
        {".merkalobilder-4242-1.tmp.tmp", 0},
        {".merkalobilder-4242-1.TMP", 0},
        {".MerkaloBilder-4242-1.tmp", 0},
        {".merkalobilder-4242-1", 0},
        {".merkalobilder-4242.tmp", 0},
        {".merkalobilder--1.tmp", 0},
        {".merkalobilder-4242-.tmp", 0},
        {".merkalobilder-04242-1.tmp", 0},
        {".merkalobilder-4242-01.tmp", 0},
        {".merkalobilder-0-1.tmp", 0},
        {".merkalobilder-2147483648-1.tmp", 0},
        {".merkalobilder-+4242-1.tmp", 0},
        {".merkalobilder-4242-1-2.tmp", 0},
        {".merkalobilder-42a2-1.tmp", 0},
        {".merkalobilder-4242-1 .tmp", 0},
        {"x.merkalobilder-4242-1.tmp", 0},
        {"", 0},
    };
    // Mapping "no id" to 0 is unambiguous, because 0 is itself refused as an id.
    for (const auto& c : cases) EXPECT_EQ(temp_file_pid(c.name).value_or(0), c.pid) << c.name;
}

TEST(StaleTempFiles, ThisProcessRunsAnEndedOneDoesNot) {
    EXPECT_TRUE(process_running(::getpid()));
    // Process 1 usually belongs to another user, so lacking the right to signal a process must not
    // count as its having ended.
    EXPECT_TRUE(process_running(1));
    EXPECT_FALSE(process_running(ended_pid()));
    // For kill(2), 0 means the caller's process group and -1 all processes it may signal, so
    // neither may pass for a single running process.
    EXPECT_FALSE(process_running(0));
    EXPECT_FALSE(process_running(-1));
}

// Apart from the two files to be removed, the cases break one condition at a time: age, running
// process, name or file type. The removal must report exactly the names it deleted.
TEST(StaleTempFiles, RemovesOnlyDayOldFilesOfEndedProcesses) {
    test::ScratchFolder dir;
    test::ScratchFolder elsewhere;
    const std::string dead = ".merkalobilder-4242-1800000000000000000.tmp";
    struct Case {
        std::string name;
        enum { File, Link, Folder } kind;
        std::int64_t age;
        bool removed;
    } cases[] = {
        {dead, Case::File, kDay, true},
        {".merkalobilder-4242-1.tmp", Case::File, 30 * kDay, true},
        {".merkalobilder-4242-2.tmp", Case::File, kDay - 1, false},   // may still be written elsewhere
        {".merkalobilder-4242-3.tmp", Case::File, -kDay, false},      // modified in the future
        {".merkalobilder-4343-1.tmp", Case::File, 30 * kDay, false},  // its process runs
        {".merkalobilder-4242-4.tmp~", Case::File, 30 * kDay, false},
        {".merkalobilder-04242-5.tmp", Case::File, 30 * kDay, false},
        {"merkalobilder-4242-6.tmp", Case::File, 30 * kDay, false},
        {"report.pdf", Case::File, 30 * kDay, false},
        {".merkalobilder-4242-7.tmp", Case::Link, 30 * kDay, false},
        {".merkalobilder-4242-8.tmp", Case::Folder, 30 * kDay, false},
    };
    // The link leads to a day-old file of the pattern in another folder: neither is touched.
    const std::string linked = elsewhere / dead;
    write_file(linked, "fremd");
    set_mtime(linked, kNow - 30 * kDay);
    for (const auto& c : cases) {
        std::string path = dir / c.name;
        if (c.kind == Case::File) write_file(path, "teil");
        if (c.kind == Case::Link) {
            ASSERT_EQ(::symlink(linked.c_str(), path.c_str()), 0);
        }
        if (c.kind == Case::Folder) {
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            write_file(path + "/inside", "x");
            set_mtime(path + "/inside", kNow - 30 * kDay);
        }
        // Has to come last: creating the file inside a folder renews the folder's own modification
        // time, which would make the Folder case look new and keep it for the wrong reason.
        set_mtime(path, kNow - c.age);
    }

    // An O_PATH descriptor only refers to the folder and cannot be read for its entries, so the
    // removal must cope with such a handle.
    int folder = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    std::vector<long> asked;
    // The check notes each id it is asked about, which shows afterwards which names got as far as
    // the process question.
    auto removed = remove_stale_temp_files(folder, {kNow, [&](long pid) {
                                                        asked.push_back(pid);
                                                        return pid == kRunning;
                                                    }});
    ::close(folder);

    std::vector<std::string> expected;
    for (const auto& c : cases) {
        // Looks at the entry itself without following it, so the link case tells whether the link
        // is still there and not its target.
        bool there = ::faccessat(AT_FDCWD, (dir / c.name).c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
        EXPECT_EQ(there, !c.removed) << c.name;
        if (c.removed) expected.push_back(c.name);
    }
    // Directory entries come in no particular order, so both lists are sorted before they are
    // compared.
    std::sort(removed.begin(), removed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    EXPECT_EQ(read_file(linked), "fremd");
    EXPECT_EQ(read_file(dir / ".merkalobilder-4242-8.tmp/inside"), "x");
    // Only names of the pattern make it ask about a process.
    for (long pid : asked) {
        EXPECT_TRUE(pid == kDead || pid == kRunning) << pid;
    }
}

// The next save into a folder clears what a killed one left there, with the real clock and
// processes; its own temporary file is of the same pattern and survives.
TEST(StaleTempFiles, TheNextSaveIntoTheFolderRemovesThem) {
    ::umask(022);
    test::ScratchFolder dir;
    // Both names carry ids of ended processes, so age alone decides between them: left is set a
    // minute past the limit, fresh keeps the time it was just written.
    const std::string left = dir / (".merkalobilder-" + std::to_string(ended_pid()) + "-1.tmp");
    const std::string fresh = dir / (".merkalobilder-" + std::to_string(ended_pid()) + "-2.tmp");
    write_file(left, "alt");
    write_file(fresh, "neu");
    set_mtime(left, std::time(nullptr) - kDay - 60);

    // Creating the pending file is what triggers the clearing; nothing has to be written to it or
    // finished first.
    PendingFile::Created created = PendingFile::create(dir / "report.pdf");
    ASSERT_TRUE(created.file);
    const PendingFile& temp = *created.file;
    // The parser wants the bare name, so the folder is cut off at the last slash.
    std::string own = temp.path().substr(temp.path().rfind('/') + 1);
    EXPECT_EQ(temp_file_pid(own), ::getpid()) << own;
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    // A later save of this process leaves this one's file alone, however old it looks.
    set_mtime(temp.path(), std::time(nullptr) - 30 * kDay);
    // The first pending file is still held and now looks 30 days old. Only the running process
    // named in it keeps this second create from removing it.
    PendingFile::Created second = PendingFile::create(dir / "other.pdf");
    ASSERT_TRUE(second.file);
    EXPECT_TRUE(std::filesystem::exists(temp.path()));
}

}  // namespace
}  // namespace merkalo
