// The save kinds' head and end checks, as a save session applies them to the blocks it gets,
// against a plain model of the rules; also the file name's extension check. The blocks are not
// written (the session's writer is replaced); begin and finish run on a scratch folder.
// Input: one byte for the kind, one for the length of the file name, the name (mapped onto a
// small alphabet), then blocks, each one length byte and that many bytes.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/save_kind.h"
#include "core/save_session.h"
#include "fuzz_support.h"

namespace {

using namespace merkalo;

class Scratch {
public:
    Scratch() {
        std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/merkalo-fuzz-XXXXXX";
        FUZZ_EXPECT(::mkdtemp(pattern.data()), "scratch folder");
        path = std::filesystem::canonical(pattern).string();
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

class Answer : public SaveDialog {
public:
    std::string path;
    SaveDialogAnswer ask(const SaveDialogRequest&) override { return {SaveDialogAnswer::Kind::Path, path}; }
};

bool has_extension(std::string_view name, std::string_view wanted) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    auto ext = name.substr(dot + 1);
    if (ext.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        char c = ext[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != wanted[i]) return false;
    }
    return true;
}

bool pdf_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// The end rule on everything that was written.
bool model_end_ok(SaveKind kind, std::string_view all) {
    if (kind == SaveKind::Merkalobilder) return all.ends_with("\nMerkaloBilder.\n");
    if (all.size() < 5) return false;
    std::string_view tail = all.substr(all.size() > 64 ? all.size() - 64 : 0);
    while (!tail.empty() && pdf_space(tail.back())) tail.remove_suffix(1);
    return tail.ends_with("%%EOF");
}

std::string reply_text(const CommandReply& r) { return r.kind == CommandReply::Kind::Error ? r.text : r.json.dump(); }

const std::string_view alphabet = "abcXYZ.pdfPDFmerkalobilderMERKALOBILDER_- 01";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    fuzz::Input in(data, size);
    const SaveKind kind = in.byte() & 1 ? SaveKind::Merkalobilder : SaveKind::Pdf;
    const SaveKindInfo& info = save_kind_info(kind);

    FUZZ_EXPECT(parse_save_kind(info.value) == kind, "the kind's own text");
    std::string name;
    for (char c : in.bytes(in.byte() % 24)) name += alphabet[static_cast<unsigned char>(c) % alphabet.size()];
    {
        // The argument text must match exactly.
        auto parsed = parse_save_kind(name);
        FUZZ_EXPECT(!parsed || save_kind_info(*parsed).value == name, "exact kind text");
    }

    SaveSessions sessions([](int, std::span<const std::uint8_t>) { return std::optional<std::string>(); });
    Answer dialog;
    dialog.path = scratch.path + "/" + name;
    CommandReply begun = sessions.begin(kind, dialog);
    if (!has_extension(name, info.extension)) {
        FUZZ_EXPECT(reply_text(begun) == "Bitte verwenden Sie die Dateiendung ." + std::string(info.extension) + ".",
                    "wrong extension refused");
        return 0;
    }
    FUZZ_EXPECT(reply_text(begun) == "true", "right extension accepted");

    std::string all;
    bool open = true;
    while (!in.empty()) {
        auto block = in.bytes(in.byte());
        CommandReply r = sessions.chunk({reinterpret_cast<const std::uint8_t*>(block.data()), block.size()});
        std::string expected = "null";
        if (!open) expected = "Kein Speichervorgang aktiv. Bitte erneut speichern.";
        else if (block.empty()) expected = "Ungültiger Datenblock.";
        else if (all.empty() && !block.starts_with(info.head))
            expected = "Datei unvollständig oder falscher Dateityp. Bitte erneut erstellen.";
        FUZZ_EXPECT(reply_text(r) == expected, "block verdict");
        if (expected == "null") all += block;
        else open = false;
    }

    CommandReply finished = sessions.finish();
    std::string expected = "null";
    if (!open) expected = "Kein Speichervorgang aktiv. Bitte erneut speichern.";
    else if (!model_end_ok(kind, all)) expected = "Datei unvollständig oder falscher Dateityp. Bitte erneut erstellen.";
    FUZZ_EXPECT(reply_text(finished) == expected, "end verdict");
    FUZZ_EXPECT(save_end_ok(kind, std::string_view(all).substr(all.size() > 64 ? all.size() - 64 : 0), all.size()) ==
                    model_end_ok(kind, all),
                "end check on the last 64 bytes");

    std::error_code ignored;
    std::filesystem::remove(dialog.path, ignored);
    return 0;
}
