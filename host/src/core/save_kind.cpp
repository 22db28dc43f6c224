/*
 * Holds the fixed data of the two save kinds and the tests that depend on them. The session looks
 * up a kind's entry for the dialog texts, the opening bytes and the size limit, and calls the end
 * check before it commits.
 */
#include "core/save_kind.h"

namespace merkalo {

namespace {

const SaveKindInfo kPdf{
    "pdf",
    "PDF-Protokoll",
    "pdf",
    "PDF-Protokoll speichern",
    "MerkaloBilder.pdf",
    "%PDF-",
    "%%EOF",
    4'294'967'296ULL,
    "Das PDF wird größer als 4 GiB. Bitte wählen Sie eine niedrigere Qualität.",
};

// 2 GiB of photos plus room for the manifest; the message names the round figure.
const SaveKindInfo kProject{
    "merkalobilder",
    "MerkaloBilder-Projekt",
    "merkalobilder",
    "MerkaloBilder-Projekt speichern",
    "MerkaloBilder.merkalobilder",
    "MerkaloBilder/2\n",
    "\nMerkaloBilder.\n",
    2'181'038'080ULL,
    "Die Projektdatei wird größer als 2 GiB. Bitte reduzieren Sie die Bildmenge.",
};

// TAB, LF, FF, CR, SPACE; not VT, not NUL.
bool pdf_white_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

}  // namespace

// The reference is to a constant of this file, so callers may keep it.
const SaveKindInfo& save_kind_info(SaveKind kind) { return kind == SaveKind::Pdf ? kPdf : kProject; }

std::optional<SaveKind> parse_save_kind(std::string_view value) {
    if (value == kPdf.value) return SaveKind::Pdf;
    if (value == kProject.value) return SaveKind::Merkalobilder;
    return std::nullopt;
}

// For a PDF, trailing white space is cut first: "%%EOF\r\n" loses two bytes and passes. As the
// tail holds at most 64 bytes, "%%EOF" may be followed by up to 59 white space bytes. A project
// file must end exactly with its marker.
bool save_end_ok(SaveKind kind, std::string_view tail, std::uint64_t written) {
    const auto& info = save_kind_info(kind);
    if (written < info.end.size()) return false;
    if (kind == SaveKind::Pdf) {
        while (!tail.empty() && pdf_white_space(tail.back())) tail.remove_suffix(1);
    }
    return tail.size() >= info.end.size() && tail.ends_with(info.end);
}

}  // namespace merkalo
