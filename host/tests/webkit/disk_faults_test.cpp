// Faults of the disk during a save, through the interface's native target and the real host:
// a file system that fills up in the middle of a block, a folder that turns read-only, a target
// replaced at the last moment, and the host killed at random points of its saves. Whatever
// happens, the target is exactly the old file or exactly the new one, and every failure reaches
// the page as its German text.
//
// The small file systems and read-only folders are real mounts (tmpfs, read-only bind mounts);
// where the test may not mount, those cases are skipped with the reason.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../unit/save_test_support.h"
#include "core/stale_temp_files.h"
#include "harness.h"

extern char** environ;

namespace merkalo::test {

int run_save_child(const std::string& spec);

namespace {

constexpr std::size_t MiB = 1024 * 1024;

// A save through writeTo of a PDF whose content is fixed by `seed` and `pieces` (1 MiB each);
// with pause_at >= 0 it waits before that piece (pieces: before the end) until resumed.
const char* kInstall = R"JS(
  window.__faultSave = (seed, pieces, pauseAt) => {
    window.__paused = false;
    window.__resume = null;
    window.__result = (async () => {
      const { writeTo, Notice } = await import('./app.js');
      const text = (s) => new TextEncoder().encode(s);
      const piece = new Uint8Array(1 << 20);
      for (let i = 0; i < piece.length; i++) piece[i] = (i * 7 + seed) & 255;
      const pause = async (k) => {
        if (k !== pauseAt) return;
        await new Promise((r) => { window.__resume = r; window.__paused = true; });
      };
      try {
        return await writeTo('pdf', async (write) => {
          await write(text('%PDF-1.6\n%' + seed + '\n'));
          for (let k = 0; k < pieces; k++) {
            await pause(k);
            await write(piece);
          }
          await pause(pieces);
          await write(text('\n%%EOF\n'));
        });
      } catch (e) {
        return (e instanceof Notice ? 'Notice: ' : 'Error: ') + e.message;
      }
    })();
  };
  await import('./app.js');
)JS";

std::string content(int seed, int pieces) {
    std::string piece(MiB, '\0');
    for (std::size_t i = 0; i < MiB; ++i) piece[i] = static_cast<char>((i * 7 + seed) & 255);
    std::string out = "%PDF-1.6\n%" + std::to_string(seed) + "\n";
    for (int k = 0; k < pieces; ++k) out += piece;
    return out + "\n%%EOF\n";
}

struct PausedSave {
    Harness& h;
    PausedSave(Harness& harness, int seed, int pieces, int pause_at) : h(harness) {
        h.eval("window.__faultSave(" + std::to_string(seed) + ", " + std::to_string(pieces) + ", " +
               std::to_string(pause_at) + ");");
        if (pause_at >= 0 && !h.wait_until([&] { return h.eval("return window.__paused;") == true; }, 30000))
            throw std::runtime_error("the save did not reach its pause");
    }
    std::string result() {
        return h.eval("if (window.__resume) window.__resume(); return await window.__result;", nullptr, 120000)
            .get<std::string>();
    }
};

// What the page is told of a full or a read-only file system, whatever the locale.
const std::string disk_full = "Notice: Speichern fehlgeschlagen: Kein Speicherplatz mehr frei.";
const std::string read_only_disk = "Notice: Speichern fehlgeschlagen: Der Datenträger ist schreibgeschützt.";

std::string mount_refusal(int error_number) {
    return std::string("this test cannot mount here (") + std::strerror(error_number) +
           "); run it as root with mount rights to cover this fault";
}

// A tmpfs of `bytes` on a scratch folder, gone again with the object.
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::size_t bytes) {
        std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("merkalo-test", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            error_ = errno;
    }
    ~SmallFileSystem() {
        if (!error_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    int error() const { return error_; }
    const ScratchFolder& dir() const { return dir_; }
    unsigned long long free_bytes() const {
        struct statvfs st {};
        ::statvfs(dir_.path().c_str(), &st);
        return static_cast<unsigned long long>(st.f_bavail) * st.f_frsize;
    }

private:
    ScratchFolder dir_;
    int error_ = 0;
};

// The folder, as reached by its path, read-only: a read-only bind mount of it over itself.
// Files already open keep the mount they were opened on.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& folder) : folder_(folder) {
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            error_ = errno;
            return;
        }
        if (::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) error_ = errno;
        mounted_ = true;
    }
    ~ReadOnlyFolder() { undo(); }
    void undo() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
    int error() const { return error_; }

private:
    std::string folder_;
    int error_ = 0;
    bool mounted_ = false;
};

int faulty_saves = 0;
std::set<std::string> messages_seen;

void report(const char* fault, const std::string& outcome) {
    ++faulty_saves;
    messages_seen.insert(outcome);
    std::printf("[disk faults] %s: %s\n", fault, outcome.c_str());
    std::fflush(stdout);
}

class DiskFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        h = new Harness();
        h->eval(kInstall);
    }
    static void TearDownTestSuite() {
        delete h;
        h = nullptr;
        std::printf("[disk faults] %d saves under a fault, %zu different messages seen\n",
                    faulty_saves, messages_seen.size());
        std::fflush(stdout);
    }
    static Harness* h;
};
Harness* DiskFaults::h = nullptr;

TEST_F(DiskFaults, FileSystemFullInTheMiddleOfABlock) {
    SmallFileSystem fs(8 * MiB);
    if (fs.error()) GTEST_SKIP() << mount_refusal(fs.error());
    const std::string target = fs.dir() / "bericht.pdf";
    const std::string old = content(1, 1);
    write_file(target, old);
    const auto free_before = fs.free_bytes();

    // 12 MiB go out as one block; the file system fills up after about 7 MiB of it.
    h->dialog().answer_path(target);
    std::string outcome = PausedSave(*h, 2, 12, -1).result();
    EXPECT_EQ(outcome, disk_full);
    EXPECT_TRUE(read_file(target) == old);
    EXPECT_TRUE(temp_files(fs.dir().path()).empty());
    EXPECT_EQ(fs.free_bytes(), free_before) << "the partial temporary file still takes space";
    report("file system full", outcome);

    // What fits is saved afterwards as usual.
    EXPECT_EQ(PausedSave(*h, 3, 4, -1).result(), "Datei gespeichert.");
    EXPECT_TRUE(read_file(target) == content(3, 4));
    EXPECT_TRUE(temp_files(fs.dir().path()).empty());
}

TEST_F(DiskFaults, FolderTurnsReadOnly) {
    ScratchFolder dir;
    const std::string target = dir / "bericht.pdf";
    const std::string old = content(4, 1);
    write_file(target, old);
    h->dialog().answer_path(target);

    // Between save_begin and save_finish, after a first block is in the temporary file.
    {
        PausedSave save(*h, 5, 20, 17);
        auto temps = temp_files(dir.path());
        ASSERT_EQ(temps.size(), 1u);
        EXPECT_GE(std::filesystem::file_size(temps[0]), 15 * MiB);
        ReadOnlyFolder read_only(dir.path());
        if (read_only.error()) {
            read_only.undo();
            save.result();
            GTEST_SKIP() << mount_refusal(read_only.error());
        }
        std::string outcome = save.result();
        read_only.undo();
        EXPECT_EQ(outcome, read_only_disk);
        EXPECT_TRUE(read_file(target) == old);
        EXPECT_TRUE(temp_files(dir.path()).empty());
        report("folder read-only during the save", outcome);
    }
    // Before the save: no temporary file can be made.
    {
        ReadOnlyFolder read_only(dir.path());
        ASSERT_EQ(read_only.error(), 0);
        std::string outcome = PausedSave(*h, 6, 2, -1).result();
        read_only.undo();
        EXPECT_EQ(outcome, read_only_disk);
        EXPECT_TRUE(read_file(target) == old);
        EXPECT_TRUE(temp_files(dir.path()).empty());
        report("folder read-only before the save", outcome);
    }
}

TEST_F(DiskFaults, TargetReplacedAtTheLastMoment) {
    const std::string refused = "Notice: Bitte wählen Sie eine beschreibbare Datei, keinen Ordner oder Link.";
    struct Case {
        const char* name;
        void (*replace)(const std::string& target, const std::string& other);
    } cases[] = {
        {"a folder", [](const std::string& target, const std::string&) { ::mkdir(target.c_str(), 0755); }},
        {"a link", [](const std::string& target, const std::string& other) { ::symlink(other.c_str(), target.c_str()); }},
    };
    for (const auto& c : cases) {
        ScratchFolder dir;
        const std::string target = dir / "bericht.pdf", other = dir / "anderes.pdf";
        write_file(target, content(7, 1));
        write_file(other, "anderes");
        h->dialog().answer_path(target);
        // All blocks written; the end and save_finish are still to come.
        PausedSave save(*h, 8, 18, 18);
        ::unlink(target.c_str());
        c.replace(target, other);
        std::string outcome = save.result();
        EXPECT_EQ(outcome, refused) << c.name;
        EXPECT_EQ(read_file(other), "anderes") << c.name;
        EXPECT_TRUE(temp_files(dir.path()).empty()) << c.name;
        struct stat st {};
        ASSERT_EQ(::lstat(target.c_str(), &st), 0);
        if (S_ISDIR(st.st_mode)) {
            EXPECT_TRUE(std::filesystem::is_empty(target)) << c.name;
        }
        report((std::string("target replaced by ") + c.name).c_str(), outcome);
    }
}

// ---- the host killed while it saves ----

std::string own_executable() {
    char path[4096] = {};
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "";
}

// A host process of its own that saves files one after the other (run_save_child): it says
// "ready" before the first save starts and "saved <seed>" after each.
class SaveChild {
public:
    SaveChild(int first_seed, int count, int pieces, const std::string& target) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::string exe = own_executable();
        std::string spec = "--save-child=" + std::to_string(first_seed) + ":" + std::to_string(count) + ":" +
                           std::to_string(pieces) + ":" + target;
        char* argv[] = {exe.data(), spec.data(), nullptr};
        int spawned = ::posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
        if (spawned != 0) throw std::runtime_error("posix_spawn failed");
    }
    ~SaveChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
    }
    // The next line of its output; empty at its end or when `deadline` has passed.
    std::string line(std::chrono::steady_clock::time_point deadline) {
        while (true) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string l = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return l;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "";
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[512];
            ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) return "";
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    std::string line(int timeout_ms) {
        return line(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms));
    }
    // True when it was still running and the kill ended it.
    bool kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

void age_by_a_day(const std::string& path) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - kStaleAfterSeconds - 60;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

long pid_of(const std::string& temp_path) {
    return temp_file_pid(temp_path.substr(temp_path.rfind('/') + 1)).value_or(0);
}

std::string saved(int seed) { return "saved " + std::to_string(seed); }

// 100 saves by host processes of their own, each process killed at a random point (fixed
// seed) within about six of its saves, then started again: after each kill the target is
// exactly the last saved file or the one being saved, and a temporary file left is the killed
// process's own. The next save into the folder, a day later, removes it; after a last,
// undisturbed run only the target is left.
TEST(DiskFaultsKill, RandomPointsOf100Saves) {
    ScratchFolder dir;
    const std::string target = dir / "bericht.pdf";
    constexpr int kPieces = 17;  // a block of 16 MiB, one of the rest with the end
    constexpr int kSaves = 100;
    auto started = std::chrono::steady_clock::now();

    // Undisturbed saves give the span of one save.
    double span_ms = 0;
    {
        SaveChild child(-3, 3, kPieces, target);
        ASSERT_EQ(child.line(60000), "ready");
        auto ready = std::chrono::steady_clock::now();
        for (int seed : {-3, -2, -1}) ASSERT_EQ(child.line(60000), saved(seed));
        span_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ready).count() / 3;
        child.kill();
    }
    int last_saved = -1;
    ASSERT_TRUE(read_file(target) == content(last_saved, kPieces));

    std::mt19937 random(20261219);
    std::uniform_real_distribution<double> point(0.0, 6 * span_ms);
    int tried = 0, killed = 0, checked = 0, old_kept = 0, new_found = 0, left = 0, removed_later = 0;
    std::uintmax_t left_bytes = 0;
    std::set<std::string> aged;
    while (tried < kSaves) {
        const int first = tried + 1;
        SaveChild child(first, kSaves - tried, kPieces, target);
        ASSERT_EQ(child.line(60000), "ready") << "from save " << first;
        auto kill_at = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                              std::chrono::duration<double, std::milli>(point(random)));
        int in_flight = first;
        for (std::string l; !(l = child.line(kill_at)).empty();) {
            ASSERT_EQ(l, saved(in_flight));
            last_saved = in_flight++;
        }
        pid_t pid = child.pid();
        if (child.kill()) ++killed;
        tried = std::min(in_flight, kSaves);

        std::string now = read_file(target);
        ++checked;
        if (in_flight <= kSaves && now == content(in_flight, kPieces)) {
            last_saved = in_flight;
            ++new_found;
        } else {
            ++old_kept;
            ASSERT_TRUE(now == content(last_saved, kPieces))
                << "save " << in_flight << ": the target is neither the old nor the new file (" << now.size()
                << " bytes)";
        }
        for (const std::string& temp : temp_files(dir.path())) {
            if (aged.contains(temp)) continue;
            // Only the killed process's own file.
            ASSERT_EQ(pid_of(temp), pid) << temp;
            ++left;
            left_bytes += std::filesystem::file_size(temp);
            age_by_a_day(temp);
            aged.insert(temp);
        }
        for (auto it = aged.begin(); it != aged.end();) {
            if (std::filesystem::exists(*it)) {
                ++it;
            } else {
                ++removed_later;
                it = aged.erase(it);
            }
        }
    }

    // A restart a day after the last kill: its save removes what the killed ones left.
    const int removed_by_last = static_cast<int>(aged.size());
    {
        SaveChild child(kSaves + 1, 1, kPieces, target);
        ASSERT_EQ(child.line(60000), "ready");
        ASSERT_EQ(child.line(60000), saved(kSaves + 1));
    }
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_TRUE(read_file(target) == content(kSaves + 1, kPieces));
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"bericht.pdf"});

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("[disk faults] kills: %d saves tried (%d MiB each, about %.0f ms), %d processes killed at random "
                "points; %d targets checked when a process ended: %d the last saved file, %d the new one, 0 other; "
                "%d temporary files left by kills (%.0f MiB), %d removed by the next save a day later, %d by the "
                "last restart; %.0f s\n",
                tried, kPieces, span_ms, killed, checked, old_kept, new_found, left,
                static_cast<double>(left_bytes) / MiB, removed_later, removed_by_last, seconds);
    std::fflush(stdout);
}

}  // namespace

// The child side of SaveChild: --save-child=<first seed>:<count>:<pieces>:<target>.
int run_save_child(const std::string& spec) {
    std::size_t a = spec.find(':'), b = spec.find(':', a + 1), c = spec.find(':', b + 1);
    int first = std::stoi(spec.substr(0, a)), count = std::stoi(spec.substr(a + 1, b - a - 1));
    int pieces = std::stoi(spec.substr(b + 1, c - b - 1));
    Harness h;
    h.dialog().answer_path(spec.substr(c + 1));
    h.eval(kInstall);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int seed = first; seed < first + count; ++seed) {
        std::string outcome = PausedSave(h, seed, pieces, -1).result();
        std::printf("%s\n", outcome == "Datei gespeichert." ? saved(seed).c_str() : outcome.c_str());
        std::fflush(stdout);
    }
    std::_Exit(0);  // as the application: no teardown under work that waits for the main loop
}

}  // namespace merkalo::test
