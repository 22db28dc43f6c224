// The export of the original photos: every file new and whole under a free name, never one
// replaced, no temporary file left by a failure, and a SHA256SUMS that sha256sum -c accepts.
#include "core/export_file.h"
#include "core/export_session.h"
#include "core/save_target.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/sha256.h"

#include "save_test_fakes.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

using test::read_file;
using test::ScratchFolder;
using test::temp_files;
using test::write_file;

// Hashes the whole string in one update and returns the digest in hex, the form `photo()` takes as
// fingerprint. Bytes above 0x7f, as in the photo heads below, count as they are.
std::string sha256_of(const std::string& bytes) {
    Sha256 hash;
    hash.update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return hash.hex();
}

// Returns a view into `text`, not a copy. Given a literal or a `substr()`, the temporary string
// lives only to the end of the full expression, so pass the span straight into the call and never
// keep it in a variable.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Folds a reply into one string to compare: an error becomes "error: " and its text, anything else
// its JSON. A name therefore comes with its quotes, as in "\"Foto 01 (2).jpg\"", while a plain yes
// or no reads true or false.
std::string describe(const CommandReply& r) {
    return r.kind == CommandReply::Kind::Error ? "error: " + r.text : r.json.dump();
}

// Names in the folder, hidden ones included.
std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory is walked in no particular order, so the names are sorted to make the result
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Owns the descriptor that `ExportFile::create` works in. The tests declare it after the
// ScratchFolder, so it is closed before the folder object goes.
struct OpenFolder {
    int fd;
    explicit OpenFolder(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~OpenFolder() { ::close(fd); }
};

TEST(ExportFile, TakesTheNextFreeNameAndReplacesNothing) {
    ScratchFolder dir;
    write_file(dir / "Foto.jpg", "vorher");
    write_file(dir / "Foto (2).jpg", "auch vorher");
    OpenFolder folder(dir.path());
    auto created = ExportFile::create(folder.fd);
    ASSERT_TRUE(created.file);
    // `write` returns an error text or nothing, so false here means that the bytes were taken.
    ASSERT_FALSE(created.file->write(bytes_of("neu")));
    // Numbers 1 and 2 are taken ("Foto.jpg" and "Foto (2).jpg"), so the first free one is 3.
    auto placed = created.file->place("Foto.jpg");
    EXPECT_EQ(placed.message, "");
    EXPECT_EQ(placed.name, "Foto (3).jpg");
    EXPECT_EQ(read_file(dir / "Foto.jpg"), "vorher");
    EXPECT_EQ(read_file(dir / "Foto (2).jpg"), "auch vorher");
    EXPECT_EQ(read_file(dir / "Foto (3).jpg"), "neu");
    // The placed file must have the mode of any newly created file: with a mask of 022, 0666
    // becomes 0644.
    EXPECT_EQ(test::mode_of(dir / "Foto (3).jpg"), 0666 & ~file_creation_mask());
    EXPECT_TRUE(temp_files(dir.path()).empty());
}

TEST(ExportFile, AFailureLeavesNoFileBehind) {
    ScratchFolder dir;
    OpenFolder folder(dir.path());
    {
        // A name the file system cannot hold: placing fails after the data are written and synced.
        auto created = ExportFile::create(folder.fd);
        ASSERT_TRUE(created.file);
        ASSERT_FALSE(created.file->write(bytes_of("Bilddaten")));
        // The name is 304 bytes long, above the 255 that common file systems allow for one name.
        auto placed = created.file->place(std::string(300, 'n') + ".jpg");
        EXPECT_NE(placed.message, "");
        // `created.file` is still in scope here, so a failed `place` must leave the folder empty
        // by itself, without waiting for the destructor.
        EXPECT_TRUE(listing(dir.path()).empty());
    }
    {
        // A write the system refuses (the file size limit), then the file dropped unplaced.
        auto created = ExportFile::create(folder.fd);
        ASSERT_TRUE(created.file);
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        // Writing past the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with an error code that can be reported.
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // Lowers just the soft limit; with the hard limit untouched, the old value can be set
        // again without privileges.
        small.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The system may take the first 4 of these 19 bytes and refuse the rest, so a short write
        // must not pass for success.
        auto error = created.file->write(bytes_of("mehr als vier Bytes"));
        ::setrlimit(RLIMIT_FSIZE, &before);
        // Limit and handler hold for the whole process and are put back before any assertion,
        // since a failing ASSERT returns at once and would leave later tests unable to write more
        // than 4 bytes to a file.
        std::signal(SIGXFSZ, old_handler);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->starts_with("Speichern fehlgeschlagen: ")) << *error;
    }
    // Checked outside the block because the unplaced file is dropped when `created` goes out of
    // scope.
    EXPECT_TRUE(listing(dir.path()).empty());
}

// Each test gets a fresh folder, dialog and set of sessions. `exports` is declared last and so
// destroyed first, while the folder object still exists.
class ExportSessionTest : public ::testing::Test {
protected:
    ScratchFolder dir;
    test::ScriptedFolderDialog dialog;
    ExportSessions exports;

    void begin() {
        // The scripted answer must be set before `begin` asks for it. A failing ASSERT in this
        // helper leaves the helper but not the calling test.
        dialog.answer_path(dir.path());
        ASSERT_EQ(describe(exports.begin(dialog)), "true");
    }
    // A photo sent by the page in two blocks.
    std::string send(const std::string& name, const std::string& bytes, const std::string& fingerprint) {
        // "false" means that the page's bytes are wanted. Any other reply, such as an error, ends
        // the sending and is handed back as it is.
        auto opened = exports.photo(name, bytes.size(), fingerprint, std::nullopt);
        if (describe(opened) != "false") return describe(opened);
        // With an odd size the second block takes the extra byte: 13 bytes go as 6 and 7.
        const std::size_t half = bytes.size() / 2;
        if (auto r = exports.block(bytes_of(bytes.substr(0, half))); r.kind == CommandReply::Kind::Error) return describe(r);
        if (auto r = exports.block(bytes_of(bytes.substr(half))); r.kind == CommandReply::Kind::Error) return describe(r);
        return describe(exports.photo_end());
    }
};

TEST_F(ExportSessionTest, SumsThatSha256sumAcceptsBesideFilesUnderFreeNames) {
    write_file(dir / "Foto 01.jpg", "schon da");
    write_file(dir / "SHA256SUMS", "auch schon da");
    begin();
    EXPECT_EQ(dialog.titles, std::vector<std::string>{"Originalfotos exportieren"});
    const std::string one = "\xff\xd8 erstes Foto", two = "\x89PNG zweites", three = "RIFF drittes";
    EXPECT_EQ(send("Foto 01.jpg", one, sha256_of(one)), "\"Foto 01 (2).jpg\"");
    EXPECT_EQ(send("Foto 01.jpg", two, sha256_of(two)), "\"Foto 01 (3).jpg\"");  // taken earlier in this export
    // The slash becomes an underscore while the backslash stays. It appears doubled because the
    // reply is JSON, and doubled again in the C++ literal.
    EXPECT_EQ(send("a\\b/c.webp", three, sha256_of(three)), "\"a\\\\b_c.webp\"");

    EXPECT_EQ(describe(exports.finish()), R"x({"photos":3,"sums":"SHA256SUMS (2)"})x");
    EXPECT_EQ(read_file(dir / "Foto 01.jpg"), "schon da");
    EXPECT_EQ(read_file(dir / "SHA256SUMS"), "auch schon da");
    EXPECT_EQ(read_file(dir / "Foto 01 (3).jpg"), two);
    // The names in the sums file are relative, hence the cd. Without --strict a malformed line
    // would only give a warning; with it the exit status is not zero. The name with a backslash
    // also tests the escaping.
    const std::string check = "cd '" + dir.path() + "' && sha256sum --strict -c 'SHA256SUMS (2)' >/dev/null";
    EXPECT_EQ(std::system(check.c_str()), 0) << read_file(dir / "SHA256SUMS (2)");
    EXPECT_TRUE(temp_files(dir.path()).empty());
}

TEST_F(ExportSessionTest, CopiesFromTheChosenFileWhileItIsAsChosen) {
    // A saved project holds the photo at an offset.
    write_file(dir / "projekt.merkalobilder", "HEAD" "Fotobytes" "TAIL");
    ScratchFolder out;
    dialog.answer_path(out.path());
    ASSERT_EQ(describe(exports.begin(dialog)), "true");
    const std::string photo = "Fotobytes";
    // The source carries the file's stamp as it was when chosen, and the offset 4 skips "HEAD", so
    // the 9 bytes of the photo are read from positions 4 to 12. One `photo()` call does it all and
    // replies with the name, with no blocks sent.
    ExportSource source{{dir / "projekt.merkalobilder", *stamp_of_path(dir / "projekt.merkalobilder")}, 4};
    EXPECT_EQ(describe(exports.photo("Foto 01.jpg", photo.size(), sha256_of(photo), source)), "\"Foto 01.jpg\"");
    EXPECT_EQ(read_file(out / "Foto 01.jpg"), photo);

    // Changed since: nothing is written from it, the page's bytes are asked for.
    write_file(dir / "projekt.merkalobilder", "HEAD" "Fotobytez" "TAIL");
    // "Fotobytez" is as long as "Fotobytes", so the size alone cannot give the change away.
    EXPECT_EQ(describe(exports.photo("Foto 02.jpg", photo.size(), sha256_of(photo), source)), "false");
    EXPECT_TRUE(temp_files(out.path()).empty());
}

TEST_F(ExportSessionTest, BytesThatDoNotMatchTheirFingerprintEndTheExport) {
    begin();
    // The announced size is right and the fingerprint alone is wrong, so the hash is what catches
    // it.
    const std::string bytes = "Foto";
    const std::string reply = send("Foto 01.jpg", bytes, sha256_of("anderes Foto"));
    EXPECT_EQ(reply, "error: Export abgebrochen: Die geschriebenen Bytes von „Foto 01.jpg“ stimmen nicht mit dem "
                     "Fingerabdruck des Fotos überein. Bitte erneut exportieren.");
    EXPECT_TRUE(listing(dir.path()).empty());
    // The mismatch ends the whole export, not just this photo: `finish` is refused and writes no
    // sums file either.
    EXPECT_EQ(describe(exports.finish()), "error: Kein Export aktiv. Bitte erneut exportieren.");
    EXPECT_TRUE(listing(dir.path()).empty());
}

TEST_F(ExportSessionTest, MalformedPhotosAndBlocksEndTheExportWithoutAFile) {
    // A true fingerprint of four bytes, so that each case fails for its own reason alone.
    const std::string fp = sha256_of("Foto");
    struct Case {
        const char* what;
        std::function<CommandReply(ExportSessions&)> step;
        std::string reply;
    } cases[] = {
        {"a name with nothing left", [&](ExportSessions& e) { return e.photo("..", 4, fp, std::nullopt); },
         "error: Ungültiger Dateiname."},
        {"no fingerprint", [&](ExportSessions& e) { return e.photo("a.jpg", 4, "abc", std::nullopt); },
         "error: Ungültige Exportanfrage."},
        {"more bytes than announced",
         [&](ExportSessions& e) {
             e.photo("a.jpg", 4, fp, std::nullopt);
             return e.block(bytes_of("Fotos"));
         },
         "error: Ungültiger Datenblock."},
        {"fewer bytes than announced",
         [&](ExportSessions& e) {
             e.photo("a.jpg", 4, fp, std::nullopt);
             e.block(bytes_of("Fo"));
             return e.photo_end();
         },
         "error: Foto unvollständig übertragen. Bitte erneut exportieren."},
    };
    for (const auto& c : cases) {
        // Every round begins anew on the same `exports`, which shows that an export ended by an
        // error does not block the next one.
        begin();
        EXPECT_EQ(describe(c.step(exports)), c.reply) << c.what;
        EXPECT_EQ(describe(exports.photo_end()), "error: Kein Export aktiv. Bitte erneut exportieren.") << c.what;
        EXPECT_TRUE(listing(dir.path()).empty()) << c.what;
    }
}

TEST_F(ExportSessionTest, ACancelledDialogOpensNoExport) {
    // No answer was scripted, which the dialog reports as cancelled: a plain "false", not an
    // error.
    EXPECT_EQ(describe(exports.begin(dialog)), "false");
    EXPECT_EQ(describe(exports.photo("a.jpg", 4, sha256_of("Foto"), std::nullopt)),
              "error: Kein Export aktiv. Bitte erneut exportieren.");
    dialog.answer = {FolderDialogAnswer::Kind::Address, "sftp://host/ordner"};
    EXPECT_EQ(describe(exports.begin(dialog)), "error: Bitte wählen Sie einen lokalen Ordner, keine Adresse.");
    dialog.answer_path(dir / "fehlt");
    // Just the start is compared; the cause after the colon is left open.
    EXPECT_TRUE(describe(exports.begin(dialog)).starts_with("error: Zielordner nicht zugänglich: "));
}

}  // namespace
}  // namespace merkalo
