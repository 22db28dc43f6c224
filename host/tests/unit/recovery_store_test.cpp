// The recovery copy on disk: photos written once under their digest, the description replaced
// atomically, discarding, setting a damaged copy aside, and the lock between instances.
#include "core/recovery_commands.h"
#include "core/recovery_store.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <glib.h>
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

// Views the string's bytes without copying them, so the string must outlive the span. A temporary
// works as an argument, since it lives until the end of the full expression.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Takes the digest with GLib directly, as lower-case hex, which is also the file name a photo is
// expected to get. GLib allocates the result, so it is copied before it is freed.
std::string sha256_of(const std::string& s) {
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(s.data()), s.size());
    std::string result = hex;
    g_free(hex);
    return result;
}

std::string text_of(const CommandReply& r) { return std::string(r.bytes.begin(), r.bytes.end()); }

// Sorted, because a directory iterator promises no order. A folder that does not exist counts as
// empty.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A description in the interface's form, naming the given photos.
std::string description(const std::vector<std::string>& shas, const std::string& caption = "") {
    // The names go in unchecked, so that tests can also name photos that were never sent or texts
    // that are no digest.
    nlohmann::json photos = nlohmann::json::array();
    for (const auto& sha : shas) photos.push_back({{"sha256", sha}, {"caption", caption}});
    return nlohmann::json{{"format", "test"}, {"logo", nullptr}, {"photos", photos}}.dump();
}

// The scratch folder is new for each test and the fixture makes nothing below it, so the store has
// to create data/recovery itself. Within it, copy holds the current description and its photos,
// and copies set aside lie beside it.
class RecoveryStoreTest : public ::testing::Test {
protected:
    std::string folder() const { return dir / "data/recovery"; }
    std::string photos() const { return folder() + "/copy/photos"; }

    // Takes a photo over in pieces of `piece` bytes; yields the reply of the end.
    std::string put(RecoveryStore& store, const std::string& bytes, std::size_t piece = 1 << 20) {
        // A step that succeeds without a result is described as "null". Any other text ends the
        // transfer and is returned unchanged, so that a test sees what the refusing step said.
        std::string r = describe(store.begin_photo(bytes.size()));
        if (r != "null") return r;
        // substr stops at the end of the text, so the last piece is simply what is left. Empty
        // bytes send no piece at all.
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            r = describe(store.photo_piece(bytes_of(bytes.substr(at, piece))));
            if (r != "null") return r;
        }
        return describe(store.end_photo());
    }
    std::string sha_reply(const std::string& bytes) { return nlohmann::json{{"sha256", sha256_of(bytes)}}.dump(); }

    test::ScratchFolder dir;
};

TEST_F(RecoveryStoreTest, PhotosAreWrittenOnceUnderTheirDigest) {
    RecoveryStore store(folder());
    ASSERT_TRUE(store.kept());
    // 3145734 bytes, 3 MiB and 6. Pieces of 1 MiB make three full ones and one of 6 bytes; pieces
    // of 777777 make four full ones and one of 34626. The two transfers thus cut the same photo at
    // different places.
    const std::string photo = std::string("\xFF\xD8\xFF", 3) + std::string(3 << 20, 'x') + "end";

    EXPECT_EQ(put(store, photo), sha_reply(photo));
    EXPECT_EQ(read_file(photos() + "/" + sha256_of(photo)), photo);
    // The same bytes again, in other pieces: the same single file.
    EXPECT_EQ(put(store, photo, 777777), sha_reply(photo));
    EXPECT_EQ(names_in(photos()), std::vector<std::string>{sha256_of(photo)});
    // The mask 077 picks the bits for group and others: nobody but the owner may open a photo.
    EXPECT_EQ(test::mode_of(photos() + "/" + sha256_of(photo)) & 077, 0u);

    // size is what begin_photo() is told, pieces what is then sent. reply is the first answer
    // other than "null", or the answer of end_photo() if there was none before.
    struct Case {
        const char* what;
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
        // With 5 bytes announced, "abcd" and "ef" make 6, so the second piece is refused. "abcd"
        // alone is accepted, and only the end can notice that a byte is missing.
        std::string r = describe(store.begin_photo(c.size));
        for (const auto& piece : c.pieces)
            if (r == "null") r = describe(store.photo_piece(bytes_of(piece)));
        if (r == "null") r = describe(store.end_photo());
        EXPECT_EQ(r, c.reply);
        // A refusal at any step leaves no transfer behind, so a second end finds nothing to
        // finish.
        EXPECT_EQ(describe(store.end_photo()), "error: Keine Fotoübertragung aktiv.");
        EXPECT_TRUE(temp_files(folder()).empty());
        // The one name is the photo stored above; a refused transfer adds none.
        EXPECT_EQ(names_in(photos()).size(), 1u);
    }
    // A begun photo whose page went away is replaced by the next one; exit deletes a half one.
    ASSERT_EQ(describe(store.begin_photo(10)), "null");
    ASSERT_EQ(describe(store.photo_piece(bytes_of("12345"))), "null");
    EXPECT_EQ(put(store, "other photo"), sha_reply("other photo"));
    ASSERT_EQ(describe(store.begin_photo(10)), "null");
    ASSERT_EQ(describe(store.photo_piece(bytes_of("12345"))), "null");
    store.exit_cleanup();
    EXPECT_TRUE(temp_files(folder()).empty());
}

TEST_F(RecoveryStoreTest, DescriptionIsReplacedAtomicallyAndDropsPhotosItNoLongerNames) {
    RecoveryStore store(folder());
    // Photos go first: a description that names a photo the store does not hold is refused, as the
    // cases at the end show.
    ASSERT_EQ(put(store, "photo one"), sha_reply("photo one"));
    ASSERT_EQ(put(store, "photo two"), sha_reply("photo two"));
    const std::string first = description({sha256_of("photo one"), sha256_of("photo two")}, "erste");
    ASSERT_EQ(describe(store.write_description(bytes_of(first))), "null");
    // found says that there is a description to offer, kept that this store is the one that keeps
    // the copy.
    EXPECT_EQ(describe(store.status()), R"({"found":true,"kept":true})");
    EXPECT_EQ(text_of(store.read_description()), first);

    // A reader holding the old description still sees all of it: the new one is a new file put
    // in its place, never the old one rewritten.
    int old = ::open((folder() + "/copy/description.json").c_str(), O_RDONLY);
    // An open descriptor stays with the file it was opened on, even after another file has taken
    // over the name.
    ASSERT_GE(old, 0);
    // The long caption makes this text far longer than the first, so a rewrite in place could not
    // pass for the old content. It also no longer names "photo one".
    const std::string second = description({sha256_of("photo two")}, std::string(5000, 'z'));
    ASSERT_EQ(describe(store.write_description(bytes_of(second))), "null");
    // Room for 10 bytes more than the old text, so that a longer content would show up and not be
    // cut to a match. The string is then shortened to what pread really delivered.
    std::string seen(first.size() + 10, '\0');
    seen.resize(static_cast<std::size_t>(::pread(old, seen.data(), seen.size(), 0)));
    ::close(old);
    EXPECT_EQ(seen, first);
    EXPECT_EQ(text_of(store.read_description()), second);
    // Replacing the description also deleted the file of "photo one", which nothing names any
    // more.
    EXPECT_EQ(names_in(photos()), std::vector<std::string>{sha256_of("photo two")});
    EXPECT_TRUE(temp_files(folder()).empty());

    // Refused descriptions leave the last good one as it was.
    struct Case {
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
    // The name "../../lock" is answered as an invalid description, not as a missing photo: the
    // form of a digest is judged apart from whether its file exists. After each refusal the stored
    // text is read again in full.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(store.write_description(bytes_of(c.json))), c.reply);
        EXPECT_EQ(text_of(store.read_description()), second);
    }
}

TEST_F(RecoveryStoreTest, ReadingPhotosChecksTheirBytesAgainstTheirName) {
    RecoveryStore store(folder());
    // 1000 bytes longer than one piece, so that sending and reading both take two steps.
    std::string big(kMaxRecoveryPiece + 1000, '\0');
    // i * 7 alone repeats every 256 bytes. Adding i / 4096 raises the values by one from block to
    // block, so that neighbouring blocks differ: byte 0 is 0, byte 4096 is 1.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
    ASSERT_EQ(put(store, big, kMaxRecoveryPiece), sha_reply(big));
    const std::string sha = sha256_of(big);
    auto first = store.read_photo(sha, 0);
    // The first read ends after kMaxRecoveryPiece bytes; the second goes on from there and brings
    // the remaining 1000.
    auto rest = store.read_photo(sha, kMaxRecoveryPiece);
    ASSERT_EQ(first.kind, CommandReply::Kind::Bytes);
    ASSERT_EQ(rest.kind, CommandReply::Kind::Bytes);
    EXPECT_EQ(text_of(first) + text_of(rest), big);

    // A text that is no digest is a bad request; a well-formed digest without a file is a missing
    // photo.
    EXPECT_EQ(describe(store.read_photo("../lock", 0)), "error: Ungültige Anfrage zur Wiederherstellung.");
    EXPECT_EQ(describe(store.read_photo(sha256_of("absent"), 0)), "error: Ein Foto der Wiederherstellungskopie fehlt.");
    // One byte changed on disk.
    {
        int fd = ::open((photos() + "/" + sha).c_str(), O_WRONLY);
        // The pattern has 146 at offset 12345 and "!" is 33, so the content really changes while
        // the file keeps its name.
        ASSERT_EQ(::pwrite(fd, "!", 1, 12345), 1);
        ::close(fd);
    }
    EXPECT_EQ(describe(store.read_photo(sha, 0)), "error: Die Wiederherstellungskopie ist beschädigt.");
}

TEST_F(RecoveryStoreTest, DiscardAndSetAside) {
    {
        // Each block ends the store's life and so gives up the lock. A store opened on the folder
        // while another still holds it would keep no copy.
        RecoveryStore store(folder());
        ASSERT_EQ(put(store, "kept photo"), sha_reply("kept photo"));
        ASSERT_EQ(describe(store.write_description(bytes_of(description({sha256_of("kept photo")})))), "null");
        // After a save the photos may stay for the next description; nothing is offered.
        ASSERT_EQ(describe(store.discard(true)), "null");
        EXPECT_EQ(describe(store.status()), R"({"found":false,"kept":true})");
        EXPECT_EQ(describe(store.read_description()), "error: Keine Wiederherstellungskopie vorhanden.");
        EXPECT_EQ(names_in(photos()).size(), 1u);
    }
    // A start without a description clears photos left without one.
    {
        RecoveryStore store(folder());
        EXPECT_TRUE(names_in(photos()).empty());
        ASSERT_EQ(put(store, "photo"), sha_reply("photo"));
        ASSERT_EQ(describe(store.write_description(bytes_of(description({sha256_of("photo")})))), "null");
        // With false the photos go along with the description.
        ASSERT_EQ(describe(store.discard(false)), "null");
        EXPECT_TRUE(names_in(photos()).empty());
        EXPECT_EQ(describe(store.status()), R"({"found":false,"kept":true})");
    }
    // A damaged copy is renamed with everything in it, and a new copy starts beside it.
    RecoveryStore store(folder());
    ASSERT_EQ(put(store, "photo"), sha_reply("photo"));
    const std::string whole = description({sha256_of("photo")}, "Fassade");
    ASSERT_EQ(describe(store.write_description(bytes_of(whole))), "null");
    // Written past the store. Half of the text lacks the closing brace, so it is no longer valid
    // JSON.
    write_file(folder() + "/copy/description.json", whole.substr(0, whole.size() / 2), 0600);
    ASSERT_EQ(describe(store.set_aside()), "null");
    EXPECT_EQ(describe(store.status()), R"({"found":false,"kept":true})");
    // Only the prefix of the new folder's name is relied on, so the folder is searched for it.
    // Exactly one must turn up.
    std::vector<std::string> aside;
    for (const auto& name : names_in(folder()))
        if (name.starts_with("set-aside-")) aside.push_back(folder() + "/" + name);
    ASSERT_EQ(aside.size(), 1u);
    // The folder was moved as a whole: the broken text and the photo are in it unchanged, so
    // nothing is lost that might still be of use.
    EXPECT_EQ(read_file(aside[0] + "/description.json"), whole.substr(0, whole.size() / 2));
    EXPECT_EQ(read_file(aside[0] + "/photos/" + sha256_of("photo")), "photo");
    // The photo has to be sent again, since its file went away with the old folder.
    ASSERT_EQ(put(store, "photo"), sha_reply("photo"));
    ASSERT_EQ(describe(store.write_description(bytes_of(whole))), "null");
    ASSERT_EQ(describe(store.discard(false)), "null");
    // Discarding the new copy deleted its own file of this name, but must not reach into the
    // folder set aside.
    EXPECT_EQ(read_file(aside[0] + "/photos/" + sha256_of("photo")), "photo");
}

TEST_F(RecoveryStoreTest, LeftoversOfAKilledProcessGoAtTheNextStart) {
    {
        RecoveryStore store(folder());
        ASSERT_EQ(put(store, "photo"), sha_reply("photo"));
        ASSERT_EQ(describe(store.write_description(bytes_of(description({sha256_of("photo")})))), "null");
    }
    // Hand-made remains of two interrupted writes, one among the photos and one beside the
    // description.
    write_file(photos() + "/.merkalobilder-1-2.tmp", "half a photo");
    write_file(folder() + "/copy/.merkalobilder-1-3.tmp", "{\"half");
    // Opening the store is all that happens before the checks, so the constructor has to do the
    // clearing.
    RecoveryStore store(folder());
    EXPECT_TRUE(temp_files(folder()).empty());
    EXPECT_EQ(describe(store.status()), R"({"found":true,"kept":true})");
    // Only the temporary files go; the finished photo and its description survive.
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
    // The child reports through its exit status, because a failed expectation would be recorded
    // only in its own copy of the test program. _exit skips the exit handlers and buffered output
    // inherited from the parent, which would otherwise run and appear twice.
    if (child == 0) {
        RecoveryStore other(folder());
        // All four must hold: the lock is not obtained, nothing is offered although the first
        // instance has a description, and neither discarding nor writing is accepted.
        bool refused = !other.kept() && describe(other.status()) == R"({"found":false,"kept":false})" &&
                       describe(other.discard(false)).starts_with("error: ") &&
                       describe(other.write_description(bytes_of(description({})))).starts_with("error: ");
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself, so a child killed by a
    // signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // In this process too (a second shell in a test).
    RecoveryStore second(folder());
    // A plain fcntl record lock belongs to the process and would be granted a second time here;
    // the refusal has to hold all the same.
    EXPECT_FALSE(second.kept());
    EXPECT_EQ(describe(second.read_description()), "error: Die Wiederherstellungskopie wird in diesem Fenster nicht geführt.");
    EXPECT_EQ(describe(second.begin_photo(5)), "error: Die Wiederherstellungskopie wird in diesem Fenster nicht geführt.");
    // The refused calls, a discard among them, left the first instance's copy untouched.
    EXPECT_EQ(text_of(first.read_description()), json);
    EXPECT_EQ(names_in(photos()), std::vector<std::string>{sha256_of("photo")});
}

TEST_F(RecoveryStoreTest, CommandsCheckTheWindowAndTheRequestFirst) {
    RecoveryStore store(folder());
    CommandTable table;
    // Declared after the store and the table, so that its threads are joined before these are
    // destroyed.
    test::ThreadPool pool;
    register_recovery_commands(table, store, pool);
    // get() waits for the reply, so the calls run one after another although the work is done on
    // the pool.
    auto call = [&](CommandCall c) { return describe(start(table, std::move(c)).get()); };
    const std::string main_only = "error: Die Wiederherstellung ist nur im Hauptfenster möglich.";
    const std::string bad = "error: Ungültige Anfrage zur Wiederherstellung.";
    CommandCall over = raw_call("recovery_photo", "");
    // The body stays empty; the flag alone says that the limit was exceeded.
    over.body_over_limit = true;
    // The rows also fix the order of the checks. Raw "bytes" for recovery_photo get the window's
    // text from another window, but the missing transfer's text from the main one. The oversized
    // body is refused as a block although no transfer is active either.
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
    for (auto& c : cases) {
        // The trace takes its copy of the name before the call is moved away on the next line.
        SCOPED_TRACE(c.call.name);
        EXPECT_EQ(call(std::move(c.call)), c.reply);
    }
    // From here a whole round goes through the table: the announced 5 bytes arrive in one piece, a
    // description names them, and they are read and discarded.
    ASSERT_EQ(call(json_call("recovery_photo_begin", R"({"size":5})")), "null");
    ASSERT_EQ(call(raw_call("recovery_photo", "12345")), "null");
    ASSERT_EQ(call(json_call("recovery_photo_end", "{}")), sha_reply("12345"));
    ASSERT_EQ(call(raw_call("recovery_write", description({sha256_of("12345")}))), "null");
    // describe() says no more than "bytes" for such a reply, so only its kind is checked here.
    EXPECT_EQ(call(json_call("recovery_read_photo", nlohmann::json{{"sha256", sha256_of("12345")}, {"offset", 0}}.dump())),
              "bytes");
    EXPECT_EQ(call(json_call("recovery_discard", R"({"keep_photos":false})")), "null");
    // Still kept but no longer found: the discard removed the copy, not the store's hold on the
    // folder.
    EXPECT_EQ(call(json_call("recovery_status", "{}")), R"({"found":false,"kept":true})");
}

}  // namespace
}  // namespace merkalo
