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

// TAB, LF, FF, CR, SPACE; not VT, not NUL.
bool pdf_white_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

}  // namespace

const SaveKindInfo& save_kind_info(SaveKind kind) {
    switch (kind) {
    case SaveKind::Pdf: return kPdf;
    case SaveKind::Merkalobilder: return kProject;
    case SaveKind::Text: return kText;
    }
    return kProject;
}

std::optional<SaveKind> parse_save_kind(std::string_view value) {
    if (value == kPdf.value) return SaveKind::Pdf;
    if (value == kProject.value) return SaveKind::Merkalobilder;
    if (value == kText.value) return SaveKind::Text;
    return std::nullopt;
}

bool save_end_ok(SaveKind kind, std::string_view tail, std::uint64_t written) {
    const auto& info = save_kind_info(kind);
    if (written < info.end.size()) return false;
    if (kind == SaveKind::Pdf) {
        while (!tail.empty() && pdf_white_space(tail.back())) tail.remove_suffix(1);
    }
    return tail.size() >= info.end.size() && tail.ends_with(info.end);
}

}  // namespace merkalo
