#include "core/save_kind.h"

#include <cstddef>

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

// The user's text blocks, one per line: 500 lines of 180 characters fit in well under 1 MiB. No
// head; the content is checked as text (TextFileCheck) and every line, the last too, ends in LF.
const SaveKindInfo kText{
    "txt",
    "Textbausteine",
    "txt",
    "Textbausteine speichern",
    "Textbausteine.txt",
    "",
    "\n",
    1'048'576ULL,
    "Die Textbausteine werden größer als 1 MiB.",
};

// The report as a Word document: a ZIP package, which begins with a local file header and ends
// with the end-of-central-directory record (its signature, 16 bytes, the comment's length, the
// comment). ZIP offsets are 32 bits wide, so the PDF's limit holds too.
const SaveKindInfo kDocx{
    "docx",
    "Word-Protokoll",
    "docx",
    "Word-Protokoll speichern",
    "MerkaloBilder.docx",
    std::string_view("PK\x03\x04", 4),
    std::string_view("PK\x05\x06", 4),
    4'294'967'296ULL,
    "Die Word-Datei wird größer als 4 GiB. Bitte wählen Sie eine niedrigere Qualität.",
};

constexpr std::size_t kZipEndRecord = 22;

// The record may carry a comment; within the tail its length must reach exactly the last byte.
bool zip_end_ok(std::string_view tail) {
    if (tail.size() < kZipEndRecord) return false;
    for (std::size_t at = tail.size() - kZipEndRecord + 1; at-- > 0;) {
        if (tail.substr(at, kDocx.end.size()) != kDocx.end) continue;
        const auto low = static_cast<unsigned char>(tail[at + 20]);
        const auto high = static_cast<unsigned char>(tail[at + 21]);
        return tail.size() - at - kZipEndRecord == (std::size_t(high) << 8 | low);
    }
    return false;
}

// TAB, LF, FF, CR, SPACE; not VT, not NUL.
bool pdf_white_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

}  // namespace

const SaveKindInfo& save_kind_info(SaveKind kind) {
    switch (kind) {
    case SaveKind::Pdf: return kPdf;
    case SaveKind::Merkalobilder: return kProject;
    case SaveKind::Text: return kText;
    case SaveKind::Docx: return kDocx;
    }
    return kProject;
}

std::optional<SaveKind> parse_save_kind(std::string_view value) {
    if (value == kPdf.value) return SaveKind::Pdf;
    if (value == kProject.value) return SaveKind::Merkalobilder;
    if (value == kText.value) return SaveKind::Text;
    if (value == kDocx.value) return SaveKind::Docx;
    return std::nullopt;
}

bool save_end_ok(SaveKind kind, std::string_view tail, std::uint64_t written) {
    const auto& info = save_kind_info(kind);
    if (written < info.end.size()) return false;
    if (kind == SaveKind::Docx) return written >= kZipEndRecord + info.head.size() && zip_end_ok(tail);
    if (kind == SaveKind::Pdf) {
        while (!tail.empty() && pdf_white_space(tail.back())) tail.remove_suffix(1);
    }
    return tail.size() >= info.end.size() && tail.ends_with(info.end);
}

}  // namespace merkalo
