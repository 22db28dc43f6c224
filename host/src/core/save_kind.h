#pragma once
// The kinds of file a save session writes, with their fixed texts and limits.
#include <cstdint>
#include <optional>
#include <string_view>

namespace merkalo {

enum class SaveKind { Pdf, Merkalobilder, Text, Docx };

struct SaveKindInfo {
    std::string_view value;          // the argument text: "pdf", "merkalobilder", "txt" or "docx"
    std::string_view label;          // "PDF-Protokoll"
    std::string_view extension;      // without the dot
    std::string_view dialog_title;   // label + " speichern"
    std::string_view proposed_name;  // "MerkaloBilder." + extension
    std::string_view head;           // the file must begin with these bytes
    std::string_view end;            // the file must end with these bytes (PDF: white space may follow; ZIP: see save_end_ok)
    std::uint64_t max_size;          // largest total size, inclusive
    std::string_view size_message;   // when max_size would be passed
};

const SaveKindInfo& save_kind_info(SaveKind kind);

// Exact, case-sensitive match of the argument text.
std::optional<SaveKind> parse_save_kind(std::string_view value);

// The end check on the last bytes written (at most 64) and the total written.
bool save_end_ok(SaveKind kind, std::string_view tail, std::uint64_t written);

}  // namespace merkalo
