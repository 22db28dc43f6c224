// The recovery copy on disk: photos written once under their digest, the description replaced
// atomically, discarding, setting a damaged copy of any form aside, links never followed, a
// folder that cannot hold the copy said, and the lock between instances.
#include "core/recovery_commands.h"
#include "core/recovery_store.h"
#include "core/save_target.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "save_test_fakes.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

namespace fs = std::filesystem;
using test::describe;
using test::json_call;
using test::raw_call;
using test::read_file;
using test::start;
using test::temp_files;
using test::write_file;

// The span borrows the string's bytes. A temporary, such as the `substr` in `put`, lives until the
// end of the full expression, so the span may be used within that call but not kept.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Computed with GLib from the bytes the test holds, so the store's digests are checked against a
// value it did not supply. GLib allocates the hex text, which has to be freed after copying.
std::string sha256_of(const std::string& s) {
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(s.data()), s.size());
    std::string result = hex;
    g_free(hex);
    return result;
}

// The content of a reply of bytes; `describe` gives just the word "bytes" for such a reply.
std::string text_of(const CommandReply& r) { return std::string(r.bytes.begin(), r.bytes.end()); }

// A folder that is missing counts as empty. The names are sorted because a directory is listed in
// no defined order; a comparison with several names depends on that. Names starting with a dot are
// listed too, so a temporary file left among the photos would fail such a comparison.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A description in the interface's form, naming the given photos.
std::string description(const std::vector<std::string>& shas, const std::string& caption = "") {
    // Made as an array from the start: without photos this gives `[]`, where a default value would
    // give `null`, which is no list.
    nlohmann::json photos = nlohmann::json::array();
    for (const auto& sha : shas) photos.push_back({{"sha256", sha}, {"caption", caption}});
    return nlohmann::json{{"format", "test"}, {"logo", nullptr}, {"photos", photos}}.dump();
}

// Each test gets its own scratch folder, with the store's folder at data/recovery in it. Stores
// are made by the tests themselves, since much depends on when one starts and ends: the start
// cleans up and takes the lock, and the end gives the lock back.
class RecoveryStoreTest : public ::testing::Test {
protected:
    std::string folder() const { return dir / "data/recovery"; }
    std::string photos() const { return folder() + "/copy/photos"; }

    // Takes a photo over in pieces of `piece` bytes; yields the reply of the end.
    std::string put(RecoveryStore& store, const std::string& bytes, std::size_t piece = 1 << 20) {
        // The first reply other than "null" ends the transfer and is returned, so a test comparing
        // with `sha_reply` sees which step refused and why.
        std::string r = describe(store.begin_photo(bytes.size()));
        if (r != "null") return r;
        // The last piece is whatever remains: 11 bytes in pieces of 4 go as 4, 4 and 3. `substr`
        // cuts at the end by itself.
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            r = describe(store.photo_piece(bytes_of(bytes.substr(at, piece))));
            if (r != "null") return r;
        }
        return describe(store.end_photo());
    }
    // What `end_photo` answers for these bytes: the digest under which the photo was stored.
    std::string sha_reply(const std::string& bytes) { return nlohmann::json{{"sha256", sha256_of(bytes)}}.dump(); }

    // A copy of two photos as a process that ended leaves it.
    void leave_copy() {
        // The store has to end with this method, as it holds the lock and a second store on the
        // same folder would keep nothing. The assertions return from a `void` method without
        // stopping the caller, which therefore wraps the call in `ASSERT_NO_FATAL_FAILURE`.
        RecoveryStore store(folder());
        ASSERT_EQ(put(store, "photo one"), sha_reply("photo one"));
        ASSERT_EQ(put(store, "photo two"), sha_reply("photo two"));
        const std::string json = description({sha256_of("photo one"), sha256_of("photo two")}, "Fassade");
        ASSERT_EQ(describe(store.write_description(bytes_of(json))), "null");
    }
    // Full paths of what was set aside, for tests that go on to read in it.
    std::vector<std::string> set_aside() const {
        std::vector<std::string> aside;
        for (const auto& name : names_in(folder()))
            if (name.starts_with("set-aside-")) aside.push_back(folder() + "/" + name);
        return aside;
    }

    test::ScratchFolder dir;
};

// Everything at and below `path`, links not followed: each entry's kind with its bytes or target.
std::map<std::string, std::string> tree_of(const fs::path& path) {
    // Two such maps are equal when nothing was added, removed, changed in its bytes or turned into
    // another kind, so one comparison covers a whole folder.
    std::map<std::string, std::string> tree;
    auto add = [&](const fs::path& p, const std::string& name) {
        // `symlink_status` looks at the link itself, so a link is recorded by its target text and
        // not by what lies there. A FIFO becomes "other" without being opened, since opening one
        // to read would wait for a writer.
        auto st = fs::symlink_status(p);
        if (fs::is_symlink(st)) tree[name] = "link to " + fs::read_symlink(p).string();
        else if (fs::is_regular_file(st)) tree[name] = "file " + read_file(p);
        else if (fs::is_directory(st)) tree[name] = "folder";
        else if (fs::exists(st)) tree[name] = "other";
    };
    // The top entry is called "." whatever the folder's name, so a folder gives the same tree
    // after it was renamed.
    add(path, ".");
    // Asked of the entry itself: a link to a folder is recorded above but not walked. The iterator
    // does not descend into linked folders either, unless told to.
    if (fs::is_directory(fs::symlink_status(path)))
        for (auto& e : fs::recursive_directory_iterator(path)) add(e.path(), fs::relative(e.path(), path));
    return tree;
}

// The reply of `call`, made in a child process: a call that would wait for good fails the test
// ("still waiting" after a minute) instead of hanging it.
std::string without_waiting(const std::function<std::string()>& call) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    // The call works on the child's copy of the memory: what it changes in a captured store does
    // not reach the test, while changes on disk do. Callers therefore use it for calls whose reply
    // is all they need.
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The child leaves through `_exit` afterwards, so it runs no destructors, and no further
        // tests, on its copy of the process.
        std::string reply = call();
        ssize_t ignored = ::write(fds[1], reply.data(), reply.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string reply;
    // One deadline for the whole reply. The time left is worked out anew in each round, so a reply
    // coming in pieces cannot stretch the minute.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    bool ended = false;
    while (!ended) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        // `poll` yields 0 when the time ran out; leaving here with `ended` still false is what
        // marks the call as waiting.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0) break;
        char chunk[4096];
        ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n > 0) reply.append(chunk, static_cast<std::size_t>(n));
        // A read of 0 bytes means that the writing end is closed and the reply complete. It can
        // come because the parent closed its own writing end above; otherwise the pipe would stay
        // open after the child ended.
        ended = n <= 0;
    }
    ::close(fds[0]);
    // Killed before the `waitpid` below, which would otherwise wait for the same stuck call.
    if (!ended) {
        ::kill(child, SIGKILL);
        // Replaces whatever part had arrived, so callers can compare with this one text.
        reply = "still waiting";
    }
    ::waitpid(child, nullptr, 0);
    return reply;
}

TEST_F(RecoveryStoreTest, PhotosAreWrittenOnceUnderTheirDigest) {
    RecoveryStore store(folder());
    ASSERT_TRUE(store.kept());
    // 3 MiB and 6 bytes: with the default piece of 1 MiB that makes three full pieces and one of 6
    // bytes.
    const std::string photo = std::string("\xFF\xD8\xFF", 3) + std::string(3 << 20, 'x') + "end";

    EXPECT_EQ(put(store, photo), sha_reply(photo));
    EXPECT_EQ(read_file(photos() + "/" + sha256_of(photo)), photo);
    // The same bytes again, in other pieces: the same single file.
    EXPECT_EQ(put(store, photo, 777777), sha_reply(photo));
    EXPECT_EQ(names_in(photos()), std::vector<std::string>{sha256_of(photo)});
    // No permission bit for group or others: the photos are for their owner alone.
    EXPECT_EQ(test::mode_of(photos() + "/" + sha256_of(photo)) & 077, 0u);

    struct Case {
        const char* what;
        // Sent in order until one is refused. With 5 bytes announced, "abcd" is accepted and "ef"
        // would make 6, so the refusal falls on the second piece.
        std::vector<std::string> pieces;
        std::uint64_t size;
        std::string reply;
    } cases[] = {
        {"more bytes than announced", {"abcd", "ef"}, 5, "error: Ungültiger Datenblock."},
        {"fewer bytes than announced", {"abcd"}, 5, "error: Das Foto wurde nicht vollständig übertragen."},
        {"an empty piece", {""}, 5, "error: Ungültiger Datenblock."},
        {"nothing announced", {}, 0, "error: Ungültige Anfrage zur Wiederherstellung."},
        {"above 32 MiB", {}, kMaxRecoveryPhoto + 1, "error: Ungültige Anfrage zur Wiederherstellung."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // `r` carries the first reply that is not "null" past the remaining steps. A size of 0 or
        // one byte above the limit is refused here, so those cases have no pieces.
        std::string r = describe(store.begin_photo(c.size));
        for (const auto& piece : c.pieces)
            if (r == "null") r = describe(store.photo_piece(bytes_of(piece)));
        if (r == "null") r = describe(store.end_photo());
        EXPECT_EQ(r, c.reply);
        // A failed transfer is over: ending it again finds none active, whichever step refused it.
        EXPECT_EQ(describe(store.end_photo()), "error: Keine Fotoübertragung aktiv.");
        EXPECT_TRUE(temp_files(folder()).empty());
        // Still the one photo from above: no case left a half one under a digest.
        EXPECT_EQ(names_in(photos()).size(), 1u);
    }
    // A begun photo whose page went away is replaced by the next one; exit deletes a half one.
    ASSERT_EQ(describe(store.begin_photo(10)), "null");
    ASSERT_EQ(describe(store.photo_piece(bytes_of("12345"))), "null");
    EXPECT_EQ(put(store, "other photo"), sha_reply("other photo"));
    ASSERT_EQ(describe(store.begin_photo(10)), "null");
    ASSERT_EQ(describe(store.photo_piece(bytes_of("12345"))), "null");
    // Stands for the program's exit with 5 of 10 bytes received; the temporary file has to go
    // although nobody ended the transfer.
    store.exit_cleanup();
    EXPECT_TRUE(temp_files(folder()).empty());
}

TEST_F(RecoveryStoreTest, DescriptionIsReplacedAtomicallyAndDropsPhotosItNoLongerNames) {
    RecoveryStore store(folder());
    ASSERT_EQ(put(store, "photo one"), sha_reply("photo one"));
    ASSERT_EQ(put(store, "photo two"), sha_reply("photo two"));
    const std::string first = description({sha256_of("photo one"), sha256_of("photo two")}, "erste");
    // Photos come first, then the description that names them: a description naming a photo not
    // yet stored is refused, as the cases below show.
    ASSERT_EQ(describe(store.write_description(bytes_of(first))), "null");
    EXPECT_EQ(describe(store.status()), R"({"found":true,"kept":true})");
    EXPECT_EQ(text_of(store.read_description()), first);

    // A reader holding the old description still sees all of it: the new one is a new file put
    // in its place, never the old one rewritten.
    int old = ::open((folder() + "/copy/description.json").c_str(), O_RDONLY);
    // The descriptor stays with the file it opened, even after another file takes that name.
    ASSERT_GE(old, 0);
    // Names one photo fewer and is much longer than the first, so rewriting the old file in place
    // would show in what the open descriptor reads.
    const std::string second = description({sha256_of("photo two")}, std::string(5000, 'z'));
    ASSERT_EQ(describe(store.write_description(bytes_of(second))), "null");
    // Room for 10 bytes more than the first description, so that a file grown since would not
    // compare equal. The string is then cut to what `pread` yielded.
    std::string seen(first.size() + 10, '\0');
    seen.resize(static_cast<std::size_t>(::pread(old, seen.data(), seen.size(), 0)));
    ::close(old);
    EXPECT_EQ(seen, first);
    EXPECT_EQ(text_of(store.read_description()), second);
    // "photo one" went with the description that named it; "photo two" stayed without being sent
    // again.
    EXPECT_EQ(names_in(photos()), std::vector<std::string>{sha256_of("photo two")});
    EXPECT_TRUE(temp_files(folder()).empty());

    // Refused descriptions leave the last good one as it was.
    struct Case {
        // Three ways to be no valid description, and one valid in form that names a photo the
        // store does not have; that last has its own message.
        const char* what;
        std::string json;
        std::string reply;
    } cases[] = {
        {"names a photo that is not there", description({sha256_of("never sent")}),
         "error: Ein Foto der Wiederherstellungskopie fehlt."},
        {"a name that is no digest", description({"../../lock"}),
         "error: Die Beschreibung der Wiederherstellungskopie ist ungültig."},
        {"no photo list", R"({"photos":{}})", "error: Die Beschreibung der Wiederherstellungskopie ist ungültig."},
        {"not JSON", "{\"photos\":[", "error: Die Beschreibung der Wiederherstellungskopie ist ungültig."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(store.write_description(bytes_of(c.json))), c.reply);
        // Read back after each refusal, as the check has to come before the old file is replaced.
        EXPECT_EQ(text_of(store.read_description()), second);
    }
}

// A plan (a PDF of up to 32 MiB here) is kept as a photo is: named by the description's `plans`,
// it stays with the copy and reads back; once no description names it, it goes.
TEST_F(RecoveryStoreTest, PlansAreKeptWhileTheDescriptionNamesThem) {
    RecoveryStore store(folder());
    // The opening and closing texts are 9 and 7 bytes, hence the 16: the plan is exactly as long
    // as a photo may be, the largest size that is accepted.
    const std::string plan = "%PDF-1.7\n" + std::string(kMaxRecoveryPhoto - 16, 'p') + "\n%%EOF\n";
    ASSERT_EQ(plan.size(), kMaxRecoveryPhoto);
    ASSERT_EQ(put(store, "photo one"), sha_reply("photo one"));
    ASSERT_EQ(put(store, plan, kMaxRecoveryPiece), sha_reply(plan));
    // Adds `plans` to a description that still names "photo one", so the photo stays throughout
    // and just the plans vary.
    auto with_plans = [&](nlohmann::json plans) {
        auto d = nlohmann::json::parse(description({sha256_of("photo one")}));
        d["plans"] = std::move(plans);
        return d.dump();
    };
    const nlohmann::json kept_plan = {{"sha256", sha256_of(plan)}, {"type", "application/pdf"}, {"name", "Erdgeschoss"}};
    const std::string json = with_plans({kept_plan});
    ASSERT_EQ(describe(store.write_description(bytes_of(json))), "null");
    // Plans lie in the same folder as photos, under their digest; nothing in the name tells them
    // apart.
    EXPECT_EQ(names_in(photos()), (std::vector<std::string>{sha256_of("photo one"), sha256_of(plan)}));
    EXPECT_EQ(text_of(store.read_description()), json);
    std::string back;
    // The next offset comes from the bytes received, so the loop does not assume how much one
    // reply holds.
    for (std::uint64_t at = 0; at < plan.size();) {
        CommandReply piece = store.read_photo(sha256_of(plan), at);
        // An empty reply would leave `at` where it is and the loop would never end, so it stops
        // the test.
        ASSERT_FALSE(piece.bytes.empty());
        back.append(piece.bytes.begin(), piece.bytes.end());
        at += piece.bytes.size();
    }
    // Compared as a truth value, so that a failure does not print two texts of 32 MiB.
    EXPECT_TRUE(back == plan);

    struct Case {
        const char* what;
        std::string json;
        // A missing plan gets the same message as a missing photo, since both are looked up by
        // digest.
        std::string reply;
    } cases[] = {
        {"names a plan that is not there", with_plans({{{"sha256", sha256_of("never sent")}}}),
         "error: Ein Foto der Wiederherstellungskopie fehlt."},
        {"a plan name that is no digest", with_plans({{{"sha256", "../../lock"}}}),
         "error: Die Beschreibung der Wiederherstellungskopie ist ungültig."},
        {"plans that are no list", with_plans(kept_plan), "error: Die Beschreibung der Wiederherstellungskopie ist ungültig."},
        {"eleven plans", with_plans(nlohmann::json::array({kept_plan, kept_plan, kept_plan, kept_plan, kept_plan, kept_plan,
                                                            kept_plan, kept_plan, kept_plan, kept_plan, kept_plan})),
         "error: Die Beschreibung der Wiederherstellungskopie ist ungültig."},
    };
    // Each refusal leaves both the description and the plan it names in force.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(store.write_description(bytes_of(c.json))), c.reply);
        EXPECT_EQ(text_of(store.read_description()), json);
    }

    // The plan removed from the project: the next description no longer names it.
    ASSERT_EQ(describe(store.write_description(bytes_of(with_plans(nlohmann::json::array())))), "null");
    EXPECT_EQ(names_in(photos()), std::vector<std::string>{sha256_of("photo one")});
}

TEST_F(RecoveryStoreTest, ReadingPhotosChecksTheirBytesAgainstTheirName) {
    RecoveryStore store(folder());
    // 1000 bytes more than one reply may hold, so reading the photo back takes two calls.
    std::string big(kMaxRecoveryPiece + 1000, '\0');
    // The factor 7 alone would repeat every 256 bytes; adding `i / 4096` shifts each block of 4096
    // by one more, so that the bytes at 0 and 4096 are 0 and 1. A block read from the wrong place
    // would then show.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
    ASSERT_EQ(put(store, big, kMaxRecoveryPiece), sha_reply(big));
    const std::string sha = sha256_of(big);
    auto first = store.read_photo(sha, 0);
    auto rest = store.read_photo(sha, kMaxRecoveryPiece);
    // Checked before the bytes are compared, so an error reply is reported as such.
    ASSERT_EQ(first.kind, CommandReply::Kind::Bytes);
    ASSERT_EQ(rest.kind, CommandReply::Kind::Bytes);
    EXPECT_EQ(text_of(first) + text_of(rest), big);

    // A name that is no digest is refused as a bad request, before it could become part of a path.
    // A proper digest without a file gets the message for a missing photo.
    EXPECT_EQ(describe(store.read_photo("../lock", 0)), "error: Ungültige Anfrage zur Wiederherstellung.");
    EXPECT_EQ(describe(store.read_photo(sha256_of("absent"), 0)), "error: Ein Foto der Wiederherstellungskopie fehlt.");
    // One byte changed on disk.
    {
        int fd = ::open((photos() + "/" + sha).c_str(), O_WRONLY);
        // The pattern puts 146 at this place (12345 * 7 + 3, modulo 256) and "!" is 33, so the
        // byte really changes while the length stays.
        ASSERT_EQ(::pwrite(fd, "!", 1, 12345), 1);
        ::close(fd);
    }
    // The same photo was read without complaint just before, so the store has to check the bytes
    // again and not rely on the earlier result. The changed byte is not the first one: the digest
    // covers the whole file.
    EXPECT_EQ(describe(store.read_photo(sha, 0)), "error: Die Wiederherstellungskopie ist beschädigt.");
}

TEST_F(RecoveryStoreTest, DiscardAndSetAside) {
    {
        // In a block of its own, so that the lock is free when the next store starts on the same
        // folder.
        RecoveryStore store(folder());
        ASSERT_EQ(put(store, "kept photo"), sha_reply("kept photo"));
        ASSERT_EQ(describe(store.write_description(bytes_of(description({sha256_of("kept photo")})))), "null");
        // After a save the photos may stay for the next description; nothing is offered.
        ASSERT_EQ(describe(store.discard(RecoveryPhotos::Keep)), "null");
        // Without a description there is no copy to offer, even though the photo is still on disk.
        EXPECT_EQ(describe(store.status()), R"({"found":false,"kept":true})");
        EXPECT_EQ(describe(store.read_description()), "error: Keine Wiederherstellungskopie vorhanden.");
        EXPECT_EQ(names_in(photos()).size(), 1u);
    }
    // A start without a description keeps photos left without one aside, and starts afresh.
    {
        RecoveryStore store(folder());
        // The photo was moved, not deleted: it is found in the folder set aside below.
        EXPECT_TRUE(names_in(photos()).empty());
        EXPECT_EQ(describe(store.status()), R"({"found":false,"kept":true})");
        std::vector<std::string> aside;
        for (const auto& name : names_in(folder()))
            if (name.starts_with("set-aside-")) aside.push_back(name);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(read_file(folder() + "/" + aside[0] + "/photos/" + sha256_of("kept photo")), "kept photo");
        // Removed so that the later count of set-aside folders starts from none.
        fs::remove_all(folder() + "/" + aside[0]);
        ASSERT_EQ(put(store, "photo"), sha_reply("photo"));
        ASSERT_EQ(describe(store.write_description(bytes_of(description({sha256_of("photo")})))), "null");
        ASSERT_EQ(describe(store.discard(RecoveryPhotos::Delete)), "null");
        // Unlike `Keep`, `Delete` empties the photos too, so the next start finds nothing to set
        // aside.
        EXPECT_TRUE(names_in(photos()).empty());
        EXPECT_EQ(describe(store.status()), R"({"found":false,"kept":true})");
    }
    // A damaged copy is renamed with everything in it, and a new copy starts beside it.
    RecoveryStore store(folder());
    ASSERT_EQ(put(store, "photo"), sha_reply("photo"));
    const std::string whole = description({sha256_of("photo")}, "Fassade");
    ASSERT_EQ(describe(store.write_description(bytes_of(whole))), "null");
    // Cut in half behind the store's back while it runs, which leaves JSON that cannot be parsed.
    write_file(folder() + "/copy/description.json", whole.substr(0, whole.size() / 2), 0600);
    ASSERT_EQ(describe(store.set_aside()), "null");
    EXPECT_EQ(describe(store.status()), R"({"found":false,"kept":true})");
    std::vector<std::string> aside;
    for (const auto& name : names_in(folder()))
        if (name.starts_with("set-aside-")) aside.push_back(folder() + "/" + name);
    // Exactly one: it comes from the call above, and the start before it, on a copy already
    // emptied, set nothing aside.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_file(aside[0] + "/description.json"), whole.substr(0, whole.size() / 2));
    EXPECT_EQ(read_file(aside[0] + "/photos/" + sha256_of("photo")), "photo");
    // Sent again in full, as the earlier file went along with the renamed copy.
    ASSERT_EQ(put(store, "photo"), sha_reply("photo"));
    ASSERT_EQ(describe(store.write_description(bytes_of(whole))), "null");
    ASSERT_EQ(describe(store.discard(RecoveryPhotos::Delete)), "null");
    // Discarding the new copy does not reach into the one set aside, though both hold a photo of
    // the same digest.
    EXPECT_EQ(read_file(aside[0] + "/photos/" + sha256_of("photo")), "photo");
}

TEST_F(RecoveryStoreTest, LeftoversOfAKilledProcessGoAtTheNextStart) {
    {
        RecoveryStore store(folder());
        ASSERT_EQ(put(store, "photo"), sha_reply("photo"));
        ASSERT_EQ(describe(store.write_description(bytes_of(description({sha256_of("photo")})))), "null");
    }
    // Named in the pattern of the store's temporary files, one among the photos and one beside the
    // description, so both places have to be cleaned.
    write_file(photos() + "/.merkalobilder-1-2.tmp", "half a photo");
    write_file(folder() + "/copy/.merkalobilder-1-3.tmp", "{\"half");
    RecoveryStore store(folder());
    // Checked right after the constructor, as the start itself does the cleaning. The complete
    // copy around the leftovers stays and is still offered.
    EXPECT_TRUE(temp_files(folder()).empty());
    EXPECT_EQ(describe(store.status()), R"({"found":true,"kept":true})");
    EXPECT_EQ(names_in(photos()), std::vector<std::string>{sha256_of("photo")});
}

TEST_F(RecoveryStoreTest, ASecondInstanceKeepsNoCopyAndOffersNone) {
    RecoveryStore first(folder());
    ASSERT_TRUE(first.kept());
    ASSERT_EQ(put(first, "photo"), sha_reply("photo"));
    const std::string json = description({sha256_of("photo")});
    ASSERT_EQ(describe(first.write_description(bytes_of(json))), "null");

    // Another process: its own open of the lock file finds it taken.
    pid_t child = ::fork();
    // The child reports through its exit code, as an assertion failing there would not reach the
    // parent's result. It leaves with `_exit`, so its copy of `first` is not destroyed.
    if (child == 0) {
        RecoveryStore other(folder());
        bool refused = !other.kept() && describe(other.status()) == R"({"found":false,"kept":false})" &&
                       describe(other.discard(RecoveryPhotos::Delete)).starts_with("error: ") &&
                       describe(other.write_description(bytes_of(description({})))).starts_with("error: ");
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Both parts matter: a child ended by a signal has no exit code to trust.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // In this process too (a second shell in a test).
    RecoveryStore second(folder());
    // Refused within the same process as well. A lock belonging to the process, as a POSIX `fcntl`
    // lock does, would let this second store in.
    EXPECT_FALSE(second.kept());
    EXPECT_EQ(describe(second.read_description()), "error: Die Wiederherstellungskopie wird in diesem Fenster nicht geführt.");
    EXPECT_EQ(describe(second.begin_photo(5)), "error: Die Wiederherstellungskopie wird in diesem Fenster nicht geführt.");
    // The refused stores, one of which tried to discard and to write, left the first one's copy
    // untouched.
    EXPECT_EQ(text_of(first.read_description()), json);
    EXPECT_EQ(names_in(photos()), std::vector<std::string>{sha256_of("photo")});
}

TEST_F(RecoveryStoreTest, CommandsCheckTheWindowAndTheRequestFirst) {
    RecoveryStore store(folder());
    CommandTable table;
    test::ThreadPool pool;
    register_recovery_commands(table, store, pool);
    // Waits for the reply, so the calls run one after another although the pool has its own
    // threads.
    auto call = [&](CommandCall c) { return describe(start(table, std::move(c)).get()); };
    const std::string main_only = "error: Die Wiederherstellung ist nur im Hauptfenster möglich.";
    const std::string bad = "error: Ungültige Anfrage zur Wiederherstellung.";
    // The body is empty and just the flag is set, so the refusal rests on the flag and not on
    // counting bytes.
    CommandCall over = raw_call("recovery_photo", "");
    over.body_over_limit = true;
    struct Case {
        CommandCall call;
        std::string reply;
    } cases[] = {
        {json_call("recovery_status", "{}", false), main_only},
        {raw_call("recovery_photo", "bytes", false), main_only},
        {raw_call("recovery_write", description({}), false), main_only},
        {json_call("recovery_write", description({})), "error: Die Daten wurden nicht als Binärdaten übertragen."},
        {json_call("recovery_status", R"({"x":1})"), bad},
        {json_call("recovery_photo_begin", R"({"size":-1})"), bad},
        {json_call("recovery_photo_begin", R"({"size":1.5})"), bad},
        {json_call("recovery_read_photo", R"({"sha256":"ab"})"), bad},
        {json_call("recovery_discard", "{}"), bad},
        {json_call("recovery_photo", "{}"), "error: Die Daten wurden nicht als Binärdaten übertragen."},
        {std::move(over), "error: Ungültiger Datenblock."},
        {raw_call("recovery_photo", "bytes"), "error: Keine Fotoübertragung aktiv."},
        {json_call("recovery_status", "{}"), R"({"found":false,"kept":true})"},
    };
    // Not `const`, as each call is moved into the table. The trace takes the name before that.
    for (auto& c : cases) {
        SCOPED_TRACE(c.call.name);
        // The replies show the order of the checks: a wrong window is named even when the body is
        // wrong too. No `recovery_photo_begin` here is accepted, so the later piece finds no
        // transfer active.
        EXPECT_EQ(call(std::move(c.call)), c.reply);
    }
    // The same path as in the store's own tests, now through the commands: begin, piece, end,
    // description, read, discard.
    ASSERT_EQ(call(json_call("recovery_photo_begin", R"({"size":5})")), "null");
    ASSERT_EQ(call(raw_call("recovery_photo", "12345")), "null");
    ASSERT_EQ(call(json_call("recovery_photo_end", "{}")), sha_reply("12345"));
    ASSERT_EQ(call(raw_call("recovery_write", description({sha256_of("12345")}))), "null");
    EXPECT_EQ(call(json_call("recovery_read_photo", nlohmann::json{{"sha256", sha256_of("12345")}, {"offset", 0}}.dump())),
              "bytes");
    EXPECT_EQ(call(json_call("recovery_discard", R"({"keep_photos":false})")), "null");
    EXPECT_EQ(call(json_call("recovery_status", "{}")), R"({"found":false,"kept":true})");
}

TEST_F(RecoveryStoreTest, ADamagedCopyOfAnyFormIsSetAsideWholeAndANewOneIsWritten) {
    const std::string damaged = "error: Die Wiederherstellungskopie ist beschädigt.";
    struct Case {
        const char* what;
        // Plain function pointers, so the lambdas capture nothing and get both folders as
        // arguments. `elsewhere` lies outside the store's folder and receives what a link then
        // leads to.
        void (*damage)(const std::string& copy, const std::string& elsewhere);
        bool found;  // offered (and refused), or set aside at start without a word
    } cases[] = {
        {"description a link",
         [](const std::string& copy, const std::string& elsewhere) {
             // The description behind the link is whole and valid, so what gets refused is the
             // link itself.
             fs::rename(copy + "/description.json", elsewhere + "/description.json");
             fs::create_symlink(elsewhere + "/description.json", copy + "/description.json");
         },
         true},
        {"description a folder",
         [](const std::string& copy, const std::string&) {
             fs::remove(copy + "/description.json");
             fs::create_directory(copy + "/description.json");
         },
         true},
        {"description a FIFO",
         [](const std::string& copy, const std::string&) {
             // Opening a FIFO to read normally waits for a writer, and none comes here: a plain
             // open would hang the program at the offer.
             fs::remove(copy + "/description.json");
             ::mkfifo((copy + "/description.json").c_str(), 0600);
         },
         true},
        {"description missing", [](const std::string& copy, const std::string&) { fs::remove(copy + "/description.json"); },
         false},
        {"a photo a FIFO",
         [](const std::string& copy, const std::string&) {
             // "photo two" is the photo the test reads further down, so that read meets the FIFO.
             std::string photo = copy + "/photos/" + sha256_of("photo two");
             fs::remove(photo);
             ::mkfifo(photo.c_str(), 0600);
         },
         true},
        {"a photo missing", [](const std::string& copy, const std::string&) { fs::remove(copy + "/photos/" + sha256_of("photo one")); },
         true},
        {"photos a link",
         [](const std::string& copy, const std::string& elsewhere) {
             // Folder and photos are intact behind the link, so nothing but the link is at fault.
             fs::rename(copy + "/photos", elsewhere + "/photos");
             fs::create_directory_symlink(elsewhere + "/photos", copy + "/photos");
         },
         true},
        {"copy a link",
         [](const std::string& copy, const std::string& elsewhere) {
             fs::rename(copy, elsewhere + "/copy");
             fs::create_directory_symlink(elsewhere + "/copy", copy);
         },
         true},
        {"copy a FIFO",
         [](const std::string& copy, const std::string& elsewhere) {
             // Here `copy` is not even a folder, so there is nothing inside it to look at.
             fs::rename(copy, elsewhere + "/copy");
             ::mkfifo(copy.c_str(), 0600);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh copy, with no set-aside folder of the case before.
        fs::remove_all(dir / "data");
        const std::string copy = folder() + "/copy", elsewhere = dir / "elsewhere";
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        ASSERT_NO_FATAL_FAILURE(leave_copy());
        c.damage(copy, elsewhere);
        // Taken before the store starts, as setting aside moves the entry. It decides where the
        // damaged copy is looked for afterwards.
        const bool copy_is_folder = fs::is_directory(fs::symlink_status(copy));
        const auto before = tree_of(copy), outside = tree_of(elsewhere);

        RecoveryStore store(folder());
        ASSERT_TRUE(store.kept());
        // `status` offers a damaged copy like a good one; the damage is reported when the
        // description is read. With the description missing there is nothing to offer, and the
        // start has already set the rest aside.
        EXPECT_EQ(describe(store.status()), nlohmann::json({{"kept", true}, {"found", c.found}}).dump());
        if (c.found) {
            // In a child with a deadline, because of the FIFO cases. The reply is the same for all
            // forms of damage that are offered.
            EXPECT_EQ(without_waiting([&] { return describe(store.read_description()); }), damaged);
            // Whether the photo can still be read differs between the cases, so the check is just
            // that an answer comes.
            EXPECT_NE(without_waiting([&] { return describe(store.read_photo(sha256_of("photo two"), 0)); }),
                      "still waiting");
            EXPECT_EQ(describe(store.set_aside()), "null");
        }
        auto aside = set_aside();
        // Set aside by the call above or, where nothing was offered, by the start of the store.
        ASSERT_EQ(aside.size(), 1u);
        // A real folder becomes the set-aside folder itself by renaming. A link or FIFO is found
        // under its old name `copy` inside the set-aside folder.
        EXPECT_EQ(tree_of(copy_is_folder ? aside[0] : aside[0] + "/copy"), before);
        EXPECT_EQ(tree_of(elsewhere), outside);

        // The next copy is written as if there had been none.
        EXPECT_EQ(describe(store.status()), R"({"found":false,"kept":true})");
        ASSERT_EQ(put(store, "photo one"), sha_reply("photo one"));
        const std::string json = description({sha256_of("photo one")}, "neu");
        EXPECT_EQ(describe(store.write_description(bytes_of(json))), "null");
        EXPECT_EQ(text_of(store.read_description()), json);
        ASSERT_EQ(describe(store.discard(RecoveryPhotos::Delete)), "null");
        // Checked a second time, after a new copy was written and deleted: neither may touch the
        // old one, nor what its links lead to.
        EXPECT_EQ(tree_of(copy_is_folder ? aside[0] : aside[0] + "/copy"), before);
        EXPECT_EQ(tree_of(elsewhere), outside);
    }
}

TEST_F(RecoveryStoreTest, LinksOutOfTheFolderAreNeverFollowed) {
    // From the store's folder down to the photos, so that each level is a link once while those
    // above it are real folders.
    const char* links[] = {"data/recovery", "data/recovery/copy", "data/recovery/copy/photos"};
    for (const std::string link : links) {
        SCOPED_TRACE(link);
        fs::remove_all(dir / "data");
        // A user's folder holding files named as the store names its own.
        const std::string elsewhere = dir / "elsewhere";
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere + "/photos");
        // Named like the store's own leftovers, which a start removes: cleaning through the link
        // would delete them.
        write_file(elsewhere + "/.merkalobilder-1-2.tmp", "halb gesichert");
        write_file(elsewhere + "/photos/.merkalobilder-3-4.tmp", "auch halb");
        // Laid both in `photos` and at the top, because the link stands for `copy` in one case and
        // for `photos` itself in another.
        write_file(elsewhere + "/photos/" + sha256_of("fremd"), "fremd");
        write_file(elsewhere + "/" + sha256_of("fremd"), "fremd");
        // The folders above the link have to exist first; the link then takes the place of the
        // last one.
        fs::create_directories(fs::path(dir / link).parent_path());
        fs::create_directory_symlink(elsewhere, dir / link);
        const auto outside = tree_of(elsewhere);
        {
            RecoveryStore store(folder());
            // With the link one level or more below `recovery` the store can work on beside it.
            // Where `recovery` itself is the link, it keeps nothing and names the fault.
            if (store.kept()) {
                // The replies of these two are not compared; what counts is the tree outside,
                // compared afterwards.
                describe(store.read_description());
                describe(store.set_aside());
                ASSERT_EQ(put(store, "photo"), sha_reply("photo"));
                ASSERT_EQ(describe(store.write_description(bytes_of(description({sha256_of("photo")})))), "null");
                // Names no photos, so the store now drops those it has, the step that would delete
                // foreign files if it went through the link.
                ASSERT_EQ(describe(store.write_description(bytes_of(description({})))), "null");
                ASSERT_EQ(describe(store.discard(RecoveryPhotos::Delete)), "null");
            } else {
                EXPECT_EQ(describe(store.status()),
                          R"({"fault":"„recovery“ im Datenordner ist kein Ordner.","found":false,"kept":false})");
            }
        }
        EXPECT_EQ(tree_of(elsewhere), outside);
        // The link itself stays, in its place or set aside.
        std::vector<std::string> found;
        // The iterator lists a link without descending into it, so what lies elsewhere is not
        // searched.
        for (auto& e : fs::recursive_directory_iterator(dir / "data"))
            if (e.is_symlink()) found.push_back(fs::read_symlink(e.path()));
        // Exactly one link with its old target: neither deleted nor replaced by a copy of what it
        // led to.
        EXPECT_EQ(found, std::vector<std::string>{elsewhere});
    }
}

TEST_F(RecoveryStoreTest, AFolderThatCannotHoldTheCopyKeepsNothingAndSaysWhy) {
    struct Case {
        const char* what;
        // A plain function given the path of the store's folder, which does not exist yet; its
        // parent does.
        bool (*prepare)(const std::string& recovery);  // false: cannot be made here
        std::string fault;
    } cases[] = {
        {"a file", [](const std::string& r) { write_file(r, "kein Ordner"); return true; },
         "„recovery“ im Datenordner ist kein Ordner."},
        {"a dangling link", [](const std::string& r) { fs::create_symlink(r + "-gone", r); return true; },
         "„recovery“ im Datenordner ist kein Ordner."},
        {"owned by another user",
         [](const std::string& r) { return fs::create_directory(r) && ::chown(r.c_str(), 65534, 65534) == 0; },
         "„recovery“ im Datenordner gehört einem anderen Benutzer."},
        {"its lock a FIFO", [](const std::string& r) { return fs::create_directory(r) && ::mkfifo((r + "/lock").c_str(), 0600) == 0; },
         "„recovery/lock“ im Datenordner ist keine Datei."},
        {"its lock a link",
         [](const std::string& r) {
             // The link leads to a regular file that could be locked, so the refusal is about the
             // link and not about its target.
             fs::create_directory(r);
             write_file(r + "-lock", "");
             fs::create_symlink(r + "-lock", r + "/lock");
             return true;
         },
         "„recovery/lock“ im Datenordner ist keine Datei."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        // Giving a folder to another user normally needs root, so that case is passed over where
        // `chown` fails.
        if (!c.prepare(folder())) continue;
        const auto before = tree_of(dir / "data");
        // The store is made inside the child as well, since it is the start that opens the lock
        // and could wait on a FIFO.
        std::string status = without_waiting([&] { return describe(RecoveryStore(folder()).status()); });
        EXPECT_EQ(status, nlohmann::json({{"kept", false}, {"found", false}, {"fault", c.fault}}).dump());
        // A folder the store cannot use is left as it was found, without a new lock or folder in
        // it.
        EXPECT_EQ(tree_of(dir / "data"), before);
    }
    // Where only the copy's folders cannot be made, the store says so and tries at each write.
    if (::geteuid() != 0) {
        // Left out for root, whom the permission bits would not stop from writing.
        fs::remove_all(dir / "data");
        fs::create_directories(folder());
        // Made before the folder is closed to writing: the store can then open and hold the lock,
        // and fails just at making the copy's folders. Hence "kept" is true here while a fault is
        // given.
        write_file(folder() + "/lock", "");
        ::chmod(folder().c_str(), 0500);
        RecoveryStore store(folder());
        const std::string why = os_error_text(EACCES);
        EXPECT_EQ(describe(store.status()), nlohmann::json({{"kept", true}, {"found", false}, {"fault", why}}).dump());
        // The write fails for the same reason the status gave, and the reply names it.
        EXPECT_EQ(describe(store.write_description(bytes_of(description({})))),
                  "error: Die Wiederherstellungskopie konnte nicht geschrieben werden: " + why);
        ::chmod(folder().c_str(), 0700);
        // The same store, not a new one: it makes the missing folders at this write, and the fault
        // is gone from the status after it.
        EXPECT_EQ(describe(store.write_description(bytes_of(description({})))), "null");
        EXPECT_EQ(describe(store.status()), R"({"found":true,"kept":true})");
    }
}

}  // namespace
}  // namespace merkalo
