/*
 * Drives SaveSessions through saves to real files in a scratch folder, with a scripted dialog in
 * the user's place. A save is begin, which asks the dialog and creates a temporary file beside the
 * target, then chunk or chunk_at for the bytes, then finish, which puts them in the target's
 * place. A save that fails is known by three traces: its reply, a target that still holds "old",
 * and no temporary file left. Replies are compared as the text describe makes of them: "true" or
 * "false" from begin, "null" for a step that worked, "error: " and a message otherwise.
 */
#include "core/save_session.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "save_test_fakes.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

using test::describe;
using test::read_file;
using test::temp_files;
using test::write_file;

// The reply once a session is over: after finish, whether it succeeded or not, and after an error
// that ended it.
const std::string kNoSession = "error: Kein Speichervorgang aktiv. Bitte erneut speichern.";
// One message for a wrong head, a missing end, unclean text and a gap between placed blocks, so
// the reply alone does not tell which check refused the file.
const std::string kBadFile = "error: Datei unvollständig oder falscher Dateityp. Bitte erneut erstellen.";
// For an empty block in an open session and for refuse_oversized_block.
const std::string kBadBlock = "error: Ungültiger Datenblock.";

// A view, not a copy: the string must outlive its use. A temporary made from a literal lasts until
// the end of the whole expression, which is enough as long as the span is not kept in a variable.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The ending has to fit the kind, since begin refuses any other. A kind not named here falls
// through to the project's name, so a new one needs its own line.
std::string target_name(SaveKind kind) {
    if (kind == SaveKind::Text) return "out.txt";
    if (kind == SaveKind::Docx) return "out.docx";
    return kind == SaveKind::Pdf ? "out.pdf" : "out.merkalobilder";
}

class SaveSessionTest : public ::testing::Test {
protected:
    // The mask belongs to the whole process and one test changes it, so it is set anew before each
    // test.
    void SetUp() override { ::umask(022); }

    // Opens a session on dir/out.<ext>, which holds "old" beforehand.
    void open(SaveSessions& s, SaveKind kind) {
        // The old content gives a failed save something to leave untouched.
        write_file(dir / target_name(kind), "old");
        dialog.answer_path(dir / target_name(kind));
        // A failed ASSERT leaves only this function; the calling test would run on without a
        // session.
        ASSERT_EQ(describe(s.begin(kind, dialog)), "true");
        // Exactly one: begin itself creates the file, and nothing is left over from an earlier
        // case in the same folder.
        ASSERT_EQ(temp_files(dir.path()).size(), 1u);
    }

    // Fresh for each test, but shared by all cases within one, so every case has to leave it
    // without temporary files.
    test::ScratchFolder dir;
    // open scripts its own answer here, so a test that wants a different one must set it after
    // calling open.
    test::ScriptedDialog dialog;
};

// A local file header's signature, and an end-of-central-directory record: its signature, 16 bytes
// of counts and offsets, the comment's length (little-endian) and the comment.
const std::string kZipHead("PK\x03\x04", 4);

// For "Protokoll", 9 bytes long, the length bytes are 09 00 and the record has 4 + 16 + 2 + 9 = 31
// bytes; without a comment it has 22.
std::string zip_end(const std::string& comment) {
    std::string record("PK\x05\x06", 4);
    // Mere filler: saves with these bytes succeed, so the counts and offsets are not compared with
    // the file.
    record += std::string(16, '\x01');
    record += char(comment.size() & 0xff);
    record += char(comment.size() >> 8);
    return record + comment;
}

const std::string kZipEnd = zip_end("");

// What may follow the end marker differs by kind. A PDF may go on with white space, a project must
// stop right at its marker, and a docx comment must reach exactly to the end of the file: the
// record cut to 30 bytes announces 9 bytes of comment, but only 8 are there.
TEST_F(SaveSessionTest, HeadAndEndChecks) {
    // The end is sought in the last 64 bytes. "%%EOF" and 59 blanks just fill them; a 60th pushes
    // the first "%" out. In the same way a 22-byte docx record leaves room for a comment of 42
    // bytes, not 43.
    const std::string ws59(59, ' '), ws60(60, ' ');
    struct Case {
        const char* what;
        SaveKind kind;
        // Each entry is one call of chunk, so the division matters. The head must lie whole in the
        // first block: "%PDF" followed by "-1.6" is refused although the joined bytes are right.
        // The end may be split, as the docx record is after 3 bytes.
        std::vector<std::string> blocks;
        std::string outcome;  // first reply that is not null, or "null" when finish succeeds
    } cases[] = {
        {"pdf", SaveKind::Pdf, {"%PDF-1.6\n1 0 obj\n", "endobj\n%%EOF\n"}, "null"},
        {"pdf head block of exactly 5 bytes", SaveKind::Pdf, {"%PDF-", "%%EOF"}, "null"},
        {"pdf white space after %%EOF", SaveKind::Pdf, {"%PDF-1.6\n%%EOF\t\n\f\r "}, "null"},
        {"pdf %%EOF just inside the tail", SaveKind::Pdf, {"%PDF-1.6\n%%EOF" + ws59}, "null"},
        {"pdf %%EOF pushed out of the tail", SaveKind::Pdf, {"%PDF-1.6\n%%EOF" + ws60}, kBadFile},
        {"pdf vertical tab is no white space", SaveKind::Pdf, {"%PDF-1.6\n%%EOF\v"}, kBadFile},
        {"pdf NUL is no white space", SaveKind::Pdf, {std::string("%PDF-1.6\n%%EOF\0", 15)}, kBadFile},
        {"pdf without end", SaveKind::Pdf, {"%PDF-1.6\n"}, kBadFile},
        {"pdf first block of 4 bytes", SaveKind::Pdf, {"%PDF", "-1.6\n%%EOF"}, kBadFile},
        {"pdf with a project head", SaveKind::Pdf, {"MerkaloBilder/2\n%%EOF"}, kBadFile},
        {"pdf empty block", SaveKind::Pdf, {"%PDF-1.6\n", ""}, kBadBlock},
        {"project", SaveKind::Merkalobilder, {"MerkaloBilder/2\n", "{}", "\nMerkaloBilder.\n"}, "null"},
        {"project head only", SaveKind::Merkalobilder, {"MerkaloBilder/2\n"}, kBadFile},
        {"project end followed by a line break", SaveKind::Merkalobilder,
         {"MerkaloBilder/2\n{}\nMerkaloBilder.\n\n"}, kBadFile},
        {"project with a pdf head", SaveKind::Merkalobilder, {"%PDF-1.6\n\nMerkaloBilder.\n"}, kBadFile},
        {"docx", SaveKind::Docx, {kZipHead + "[document.xml]", kZipEnd}, "null"},
        {"docx end record split over blocks", SaveKind::Docx, {kZipHead, kZipEnd.substr(0, 3), kZipEnd.substr(3)}, "null"},
        {"docx end record alone", SaveKind::Docx, {kZipEnd}, kBadFile},
        {"docx end record with its comment", SaveKind::Docx, {kZipHead, zip_end("Protokoll")}, "null"},
        {"docx comment as long as the tail allows", SaveKind::Docx, {kZipHead, zip_end(std::string(42, 'c'))}, "null"},
        {"docx comment longer than the tail", SaveKind::Docx, {kZipHead, zip_end(std::string(43, 'c'))}, kBadFile},
        {"docx comment shorter than announced", SaveKind::Docx, {kZipHead, zip_end("Protokoll").substr(0, 30)}, kBadFile},
        {"docx bytes after the end record", SaveKind::Docx, {kZipHead, kZipEnd + "x"}, kBadFile},
        {"docx cut inside the end record", SaveKind::Docx, {kZipHead, kZipEnd.substr(0, 21)}, kBadFile},
        {"docx without end", SaveKind::Docx, {kZipHead + "[document.xml]"}, kBadFile},
        {"docx head of a central directory", SaveKind::Docx, {std::string("PK\x01\x02", 4), kZipEnd}, kBadFile},
        {"docx with a pdf head", SaveKind::Docx, {"%PDF-1.6\n", kZipEnd}, kBadFile},
        {"pdf with a zip head", SaveKind::Pdf, {kZipHead, "%%EOF"}, kBadFile},
    };
    for (const auto& c : cases) {
        SaveSessions sessions;
        open(sessions, c.kind);
        std::string outcome = "null", content;
        for (const auto& block : c.blocks) {
            outcome = describe(sessions.chunk(bytes_of(block)));
            content += block;
            if (outcome != "null") break;
        }
        // Skipped after a refused block, because finish would then answer kNoSession and hide the
        // reply under test.
        if (outcome == "null") outcome = describe(sessions.finish());
        EXPECT_EQ(outcome, c.outcome) << c.what;
        // All or nothing: the target holds every byte sent or is still the old file.
        EXPECT_EQ(read_file(dir / target_name(c.kind)), outcome == "null" ? content : "old") << c.what;
        EXPECT_TRUE(temp_files(dir.path()).empty()) << c.what;
        // Success closes the session just as failure does.
        EXPECT_EQ(describe(sessions.chunk(bytes_of("%PDF-"))), kNoSession) << c.what;
    }
}

// Text has no head or end marker; its content is checked instead. It must be valid UTF-8, end in a
// line feed and hold no control characters such as CR, NUL or DEL, though tabs pass. So a
// project's bytes are accepted as text, while the PDF comment fails: \xe2 needs a continuation
// byte and \xe3 is none.
TEST_F(SaveSessionTest, TextFileHoldsWholeLinesOfCleanUtf8) {
    const std::string sharp_s = "\xc3\x9f", euro = "\xe2\x82\xac", emoji = "\xf0\x9f\x98\x80";
    struct Case {
        const char* what;
        // The check has to carry an unfinished character from block to block: the euro sign comes
        // as one byte and then two, the emoji as two and two.
        std::vector<std::string> blocks;
        std::string outcome;
    } cases[] = {
        {"lines", {"Riss im Putz\n", "Fu" + sharp_s + "boden\tnass\n"}, "null"},
        {"characters split between blocks", {"Fu\xc3", "\x9f " + euro.substr(0, 1), euro.substr(1) + emoji.substr(0, 2), emoji.substr(2) + "\n"}, "null"},
        {"the largest character", {"\xf4\x8f\xbf\xbf\n"}, "null"},
        {"last line without its end", {"Riss\nFuge"}, kBadFile},
        {"a character cut off at the end", {"Riss\n\xe2\x82"}, kBadFile},
        {"carriage return", {"Riss\r\n"}, kBadFile},
        {"NUL", {std::string("Ri\0ss\n", 6)}, kBadFile},
        {"DEL", {"Riss\x7f\n"}, kBadFile},
        {"Latin-1 byte", {"Stra\xdf" "e\n"}, kBadFile},
        {"overlong slash", {"\xc0\xaf\n"}, kBadFile},
        {"overlong three bytes", {"\xe0\x80\xaf\n"}, kBadFile},
        {"surrogate", {"\xed\xa0\x80\n"}, kBadFile},
        {"beyond U+10FFFF", {"\xf4\x90\x80\x80\n"}, kBadFile},
        {"continuation byte alone", {"\x80\n"}, kBadFile},
        {"a project's bytes", {"MerkaloBilder/2\n{}\nMerkaloBilder.\n"}, "null"},
        {"a PDF's binary comment", {"%PDF-1.6\n%\xe2\xe3\xcf\xd3\n"}, kBadFile},
    };
    for (const auto& c : cases) {
        SaveSessions sessions;
        open(sessions, SaveKind::Text);
        std::string outcome = "null", content;
        for (const auto& block : c.blocks) {
            outcome = describe(sessions.chunk(bytes_of(block)));
            content += block;
            if (outcome != "null") break;
        }
        if (outcome == "null") outcome = describe(sessions.finish());
        EXPECT_EQ(outcome, c.outcome) << c.what;
        EXPECT_EQ(read_file(dir / "out.txt"), outcome == "null" ? content : "old") << c.what;
        EXPECT_TRUE(temp_files(dir.path()).empty()) << c.what;
    }
    // Beyond 1 MiB the session ends with its own message.
    SaveSessions sessions;
    open(sessions, SaveKind::Text);
    // With its line feed each line has 1024 bytes, so 1024 lines make exactly 1 MiB, which is
    // still accepted.
    const std::string line(1023, 'a');
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(describe(sessions.chunk(bytes_of(line + "\n"))), "null");
    // The first byte too many is refused by chunk itself, without waiting for finish.
    EXPECT_EQ(describe(sessions.chunk(bytes_of("\n"))), "error: Die Textbausteine werden größer als 1 MiB.");
    EXPECT_EQ(read_file(dir / "out.txt"), "old");
}

TEST_F(SaveSessionTest, TailIsGatheredAcrossSmallBlocks) {
    // The same limit as with ws59 and ws60, but each blank is a block of its own. Looking for the
    // marker in the last block alone would find a single blank and refuse both files.
    for (int spaces : {59, 60}) {
        SaveSessions sessions;
        open(sessions, SaveKind::Pdf);
        ASSERT_EQ(describe(sessions.chunk(bytes_of("%PDF-1.6\n%%EOF"))), "null");
        for (int i = 0; i < spaces; ++i) ASSERT_EQ(describe(sessions.chunk(bytes_of(i % 2 ? "\n" : " "))), "null");
        EXPECT_EQ(describe(sessions.finish()), spaces == 59 ? "null" : kBadFile) << spaces;
    }
}

// A saved report or project is the user's file: readable by whom the mask or the replaced file lets.
TEST_F(SaveSessionTest, SavedFileHasTheModeOfAUsersFile) {
    // A new file gets 0666 less the mask: 022 gives 0644, 002 gives 0664, 077 gives 0600. A
    // replaced file hands on its own mode whatever the mask: 0664 stays under 022, where a new
    // file would get 0644.
    struct Case {
        SaveKind kind;
        mode_t mask, before, after;  // before 0: no file yet
    } cases[] = {
        {SaveKind::Pdf, 022, 0, 0644},
        {SaveKind::Merkalobilder, 002, 0, 0664},
        {SaveKind::Pdf, 077, 0, 0600},
        {SaveKind::Merkalobilder, 077, 0640, 0640},
        {SaveKind::Pdf, 022, 0664, 0664},
    };
    for (const auto& c : cases) {
        ::umask(c.mask);
        std::string path = dir / target_name(c.kind);
        ::unlink(path.c_str());
        if (c.before) write_file(path, "old", c.before);
        SaveSessions sessions;
        dialog.answer_path(path);
        // Called directly, since open would first write an old file and spoil the cases that need
        // none.
        ASSERT_EQ(describe(sessions.begin(c.kind, dialog)), "true");
        std::string content = c.kind == SaveKind::Pdf ? "%PDF-1.6\n%%EOF\n" : "MerkaloBilder/2\n{}\nMerkaloBilder.\n";
        ASSERT_EQ(describe(sessions.chunk(bytes_of(content))), "null");
        ASSERT_EQ(describe(sessions.finish()), "null");
        EXPECT_EQ(read_file(path), content);
        EXPECT_EQ(test::mode_of(path), c.after) << "mask " << c.mask << ", before " << c.before;
    }
}

// Grows the file without writing its zeros, so that the size limits can be reached quickly;
// the head and the tail of each block are real.
std::optional<std::string> sparse_write(int file, std::span<const std::uint8_t> block) {
    // Read before the file grows, so st_size marks the place where this block starts.
    struct stat st {};
    if (::fstat(file, &st) != 0 || ::ftruncate(file, st.st_size + static_cast<off_t>(block.size())) != 0)
        return "sparse write failed";
    // A block shorter than 64 bytes is written whole by both calls, one over the other; for a
    // single byte both go to st_size.
    std::size_t edge = std::min<std::size_t>(block.size(), 64);
    // pwrite takes its own offset and leaves the file position alone, which ftruncate does not
    // move either. A short write counts as a failure.
    if (::pwrite(file, block.data(), edge, st.st_size) != static_cast<ssize_t>(edge) ||
        ::pwrite(file, block.data() + block.size() - edge, edge,
                 st.st_size + static_cast<off_t>(block.size() - edge)) != static_cast<ssize_t>(edge))
        return "sparse write failed";
    // No value means success; a string is the error text.
    return std::nullopt;
}

TEST_F(SaveSessionTest, LargestSizeIsAcceptedAndOneByteMoreIsRefused) {
    // One buffer serves every block of every kind, so markers from an earlier block have to be
    // wiped before the next.
    std::vector<std::uint8_t> block(kMaxSaveBlock, 0);
    for (SaveKind kind : {SaveKind::Pdf, SaveKind::Merkalobilder, SaveKind::Docx}) {
        const SaveKindInfo& info = save_kind_info(kind);
        // A docx ends in a record with a length field, so the test brings a complete one.
        const std::string end = kind == SaveKind::Docx ? kZipEnd : std::string(info.end);
        // Feeds exactly the largest size in blocks of 64 MiB: head first, end marker last.
        auto feed = [&](SaveSessions& s) {
            for (std::uint64_t done = 0; done < info.max_size;) {
                // The last block takes only what is left, so done lands exactly on max_size.
                std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kMaxSaveBlock, info.max_size - done));
                // Clearing 64 bytes at either edge is enough, because sparse_write stores nothing
                // in between.
                std::fill(block.begin(), block.begin() + 64, 0);
                std::fill(block.end() - 64, block.end(), 0);
                if (done == 0) std::copy(info.head.begin(), info.head.end(), block.begin());
                // Placed by n, not by the buffer's size, so that the marker closes the file even
                // when the last block is short.
                if (done + n == info.max_size) std::copy(end.begin(), end.end(), block.begin() + (n - end.size()));
                ASSERT_EQ(describe(s.chunk(std::span(block.data(), n))), "null") << done;
                done += n;
            }
        };
        {
            SaveSessions sessions(sparse_write);
            open(sessions, kind);
            feed(sessions);
            const std::uint8_t one = ' ';
            // One byte over the limit ends the session, so the complete file before it is lost too
            // and the target stays old.
            EXPECT_EQ(describe(sessions.chunk(std::span(&one, 1))), "error: " + std::string(info.size_message));
            EXPECT_TRUE(temp_files(dir.path()).empty());
            EXPECT_EQ(describe(sessions.finish()), kNoSession);
            EXPECT_EQ(read_file(dir / target_name(kind)), "old");
        }
        {
            // A new session for the same bytes without the extra one, as the first was discarded.
            SaveSessions sessions(sparse_write);
            open(sessions, kind);
            feed(sessions);
            EXPECT_EQ(describe(sessions.finish()), "null");
            EXPECT_EQ(std::filesystem::file_size(dir / target_name(kind)), info.max_size);
            std::filesystem::remove(dir / target_name(kind));
        }
    }
}

TEST_F(SaveSessionTest, OversizedBlockDiscardsAnOpenSession) {
    SaveSessions sessions;
    // The reply is the same with no session open; there is just nothing to discard.
    EXPECT_EQ(describe(sessions.refuse_oversized_block()), kBadBlock);
    open(sessions, SaveKind::Pdf);
    EXPECT_EQ(describe(sessions.refuse_oversized_block()), kBadBlock);
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_EQ(describe(sessions.chunk(bytes_of("%PDF-"))), kNoSession);
    // The missing session counts before the missing bytes: in an open session the same block gets
    // kBadBlock.
    EXPECT_EQ(describe(sessions.chunk({})), kNoSession);  // an empty block without a session
}

TEST_F(SaveSessionTest, DialogIsAskedForTheKind) {
    SaveSessions sessions;
    EXPECT_EQ(describe(sessions.begin(SaveKind::Pdf, dialog)), "false");
    EXPECT_EQ(describe(sessions.begin(SaveKind::Merkalobilder, dialog)), "false");
    EXPECT_EQ(describe(sessions.begin(SaveKind::Docx, dialog)), "false");
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(dialog.requests.size(), 3u);
    const auto& pdf = dialog.requests[0];
    EXPECT_EQ(pdf.title, "PDF-Protokoll speichern");
    // begin is given no name here, so the default stem is proposed.
    EXPECT_EQ(pdf.proposed_name, "MerkaloBilder.pdf");
    EXPECT_EQ(pdf.filter_name, "PDF-Protokoll");
    EXPECT_EQ(pdf.extension, "pdf");
    const auto& project = dialog.requests[1];
    EXPECT_EQ(project.title, "MerkaloBilder-Projekt speichern");
    EXPECT_EQ(project.proposed_name, "MerkaloBilder.merkalobilder");
    EXPECT_EQ(project.filter_name, "MerkaloBilder-Projekt");
    EXPECT_EQ(project.extension, "merkalobilder");
    const auto& docx = dialog.requests[2];
    EXPECT_EQ(docx.title, "Word-Protokoll speichern");
    EXPECT_EQ(docx.proposed_name, "MerkaloBilder.docx");
    EXPECT_EQ(docx.filter_name, "Word-Protokoll");
    EXPECT_EQ(docx.extension, "docx");
}

// The extension is compared without regard to letter case, but it must be the last one and have a
// stem before it: "X.PDF" passes, ".pdf", "x.pdf.txt" and "x.pdf." do not.
TEST_F(SaveSessionTest, DialogAnswers) {
    using Kind = SaveDialogAnswer::Kind;
    const std::string pdf_extension = "error: Bitte verwenden Sie die Dateiendung .pdf.";
    struct Case {
        SaveKind kind;
        SaveDialogAnswer answer;
        std::string reply;
    } cases[] = {
        {SaveKind::Pdf, {Kind::Cancelled, ""}, "false"},
        {SaveKind::Pdf, {Kind::Address, "sftp://server/x.pdf"}, "error: Bitte wählen Sie eine lokale Datei, keine Adresse."},
        {SaveKind::Pdf, {Kind::Path, "x.pdf"}, pdf_extension},
        {SaveKind::Pdf, {Kind::Path, dir / ".pdf"}, pdf_extension},
        {SaveKind::Pdf, {Kind::Path, dir / "x.pdf.txt"}, pdf_extension},
        {SaveKind::Pdf, {Kind::Path, dir / "x"}, pdf_extension},
        {SaveKind::Pdf, {Kind::Path, dir / "x.pdf."}, pdf_extension},
        {SaveKind::Merkalobilder, {Kind::Path, dir / "x.pdf"}, "error: Bitte verwenden Sie die Dateiendung .merkalobilder."},
        {SaveKind::Pdf, {Kind::Path, dir / "missing/x.pdf"},
         "error: Zielordner nicht zugänglich: Datei oder Ordner nicht gefunden."},
        {SaveKind::Pdf, {Kind::Path, dir / "a//x.pdf"}, "error: Bitte wählen Sie einen vollständigen lokalen Dateipfad."},
        {SaveKind::Pdf, {Kind::Path, dir / "X.PDF"}, "true"},
        {SaveKind::Merkalobilder, {Kind::Path, dir / "x.MerkaloBilder"}, "true"},
        {SaveKind::Docx, {Kind::Path, dir / "x.pdf"}, "error: Bitte verwenden Sie die Dateiendung .docx."},
        {SaveKind::Docx, {Kind::Path, dir / "x.doc"}, "error: Bitte verwenden Sie die Dateiendung .docx."},
        {SaveKind::Docx, {Kind::Path, dir / "Bericht.DOCX"}, "true"},
    };
    for (const auto& c : cases) {
        SaveSessions sessions;
        open(sessions, SaveKind::Pdf);  // an earlier session ends with every new begin
        // Set after open, which has put its own path there.
        dialog.answer = c.answer;
        EXPECT_EQ(describe(sessions.begin(c.kind, dialog)), c.reply) << c.answer.path;
        // The earlier session's file is gone whatever the new answer is; one file remains only if
        // the new begin succeeded, and that one is its own.
        EXPECT_EQ(temp_files(dir.path()).size(), c.reply == "true" ? 1u : 0u) << c.answer.path;
    }
}

TEST_F(SaveSessionTest, TemporaryFileThatCannotBeCreated) {
    // sysfs refuses new files even to root; the check itself passes there.
    SaveSessions sessions;
    // Ending and folder are acceptable, so begin gets as far as creating its temporary file and
    // reports the failure before any block is sent.
    dialog.answer_path("/sys/merkalo-save-test.pdf");
    EXPECT_EQ(describe(sessions.begin(SaveKind::Pdf, dialog)),
              "error: Speichern fehlgeschlagen: Keine Berechtigung.");
}

TEST_F(SaveSessionTest, WriteFailureDiscardsTheSession) {
    // Stands in for the function that writes a block; the text it returns reaches the caller
    // behind "error: ".
    SaveSessions sessions([](int, std::span<const std::uint8_t>) -> std::optional<std::string> {
        return "Speichern fehlgeschlagen: Kein Speicherplatz mehr frei.";
    });
    // Succeeds in spite of the failing writer, which is first needed when a block arrives.
    open(sessions, SaveKind::Pdf);
    EXPECT_EQ(describe(sessions.chunk(bytes_of("%PDF-1.6"))),
              "error: Speichern fehlgeschlagen: Kein Speicherplatz mehr frei.");
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_EQ(describe(sessions.chunk(bytes_of("%PDF-1.6"))), kNoSession);
}

// Blocks with their place, in the order they reach the session; each reply as it is answered.
struct Placed {
    std::vector<std::string> replies;
    // The callback may run long after send has returned, during a later send or finish. It
    // therefore copies the name but holds a pointer to this object, which must outlive every block
    // still waiting.
    void send(SaveSessions& s, std::uint64_t offset, const std::string& bytes, std::string name) {
        s.chunk_at(offset, BodyBytes(bytes.begin(), bytes.end()),
                   [this, name](CommandReply r) { replies.push_back(name + " " + describe(r)); });
    }
};

TEST_F(SaveSessionTest, BlocksAheadWaitAndAreAnsweredOnceWrittenOrWithWhatEndedTheSession) {
    // The lengths are 9, 70 and 7 bytes, so the blocks belong at offsets 0, 9 and 79.
    const std::string a = "%PDF-1.6\n", b(70, 'b'), c = "\n%%EOF\n";
    const std::string full = "Speichern fehlgeschlagen: Kein Speicherplatz mehr frei.";
    SaveSessions plain;
    // Counts calls of the failing writer: the first, for a, goes through to write_block and the
    // second, for b, fails. It is never reset, so only one case can use that object.
    int writes = 0;
    SaveSessions failing([&](int fd, std::span<const std::uint8_t> block) -> std::optional<std::string> {
        if (++writes == 2) return full;
        return write_block(fd, block);
    });
    struct Case {
        const char* what;
        // A reference: the first two cases share one object, which must take a new session after a
        // finished one.
        SaveSessions& sessions;
        bool finish_early;  // finish while the first block is still missing
        std::vector<std::string> replies;  // in the order answered
        std::string finished;
        std::string file;
    } cases[] = {
        {"in place", plain, false, {"a null", "b null", "c null"}, "null", a + b + c},
        {"a gap at the finish", plain, true, {"b error: Datei unvollständig oder falscher Dateityp. Bitte erneut erstellen.",
                                              "c error: Datei unvollständig oder falscher Dateityp. Bitte erneut erstellen."},
         "error: Datei unvollständig oder falscher Dateityp. Bitte erneut erstellen.", "old"},
        // The block still waiting hears of the failure before the block that failed.
        {"a write that fails", failing, false, {"a null", "c error: " + full, "b error: " + full}, kNoSession, "old"},
    };
    for (auto& k : cases) {
        open(k.sessions, SaveKind::Pdf);
        Placed placed;
        // Sent in reverse, so both blocks lie ahead of what has been written and have to wait.
        placed.send(k.sessions, a.size() + b.size(), c, "c");
        placed.send(k.sessions, a.size(), b, "b");
        EXPECT_TRUE(placed.replies.empty()) << k.what;
        // Fills the gap at offset 0, after which b and c can be written in their turn.
        if (!k.finish_early) placed.send(k.sessions, 0, a, "a");
        // With a still missing, finish ends the session and answers the waiting blocks by offset,
        // b before c, although c was sent first.
        std::string finished = describe(k.sessions.finish());
        EXPECT_EQ(placed.replies, k.replies) << k.what;
        EXPECT_EQ(finished, k.finished) << k.what;
        EXPECT_EQ(read_file(dir / "out.pdf"), k.file) << k.what;
        EXPECT_TRUE(temp_files(dir.path()).empty()) << k.what;
    }
}

TEST_F(SaveSessionTest, ExitDiscardsAnOpenSessionAndAnyThatArrivesLater) {
    SaveSessions sessions;
    open(sessions, SaveKind::Pdf);
    ASSERT_EQ(describe(sessions.chunk(bytes_of("%PDF-1.6\n"))), "null");
    // Discards the open session and also bars this object from starting another, as the begin
    // below shows.
    sessions.exit_cleanup();
    EXPECT_TRUE(temp_files(dir.path()).empty());
    EXPECT_EQ(read_file(dir / "out.pdf"), "old");
    EXPECT_EQ(describe(sessions.finish()), kNoSession);
    // A dialog answered after the exit clean-up must not leave a file behind.
    EXPECT_EQ(describe(sessions.begin(SaveKind::Pdf, dialog)),
              "error: Speichern unterbrochen. Bitte versuchen Sie es erneut.");
    // The dialog still holds the valid path set by open, so it is the earlier clean-up that
    // refuses the save, not the answer.
    EXPECT_TRUE(temp_files(dir.path()).empty());
}

}  // namespace
}  // namespace merkalo
