/*
 * Turns a suggested name or an existing path into one file name for the dialog. save_name_like()
 * reduces a path to its last component without extension and hands that to clean_save_name(),
 * which replaces unsafe characters first, then trims and shortens the stem and appends the
 * extension.
 */
#include "core/save_name.h"

#include "core/current_file.h"
#include "core/file_name_text.h"

namespace merkalo {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    std::string_view tail = text.substr(text.size() - end.size());
    for (std::size_t i = 0; i < end.size(); ++i)
        if (lower(tail[i]) != lower(end[i])) return false;
    return true;
}

}  // namespace

std::string clean_save_name(std::string_view name, SaveKind kind) {
    const std::string safe = with_safe_name_characters(as_utf8(name));
    const std::string dot_extension = "." + std::string(save_kind_info(kind).extension);
    std::string_view stem = safe;
    while (!stem.empty() && is_space(stem.back())) stem.remove_suffix(1);
    // Matched in any case, then appended again as the kind spells it: "Bericht.PDF" becomes
    // "Bericht.pdf".
    if (ends_with_ignoring_ascii_case(stem, dot_extension)) stem.remove_suffix(dot_extension.size());
    // A leading dot would hide the file.
    while (!stem.empty() && (stem.front() == '.' || is_space(stem.front()))) stem.remove_prefix(1);
    while (!stem.empty() && is_space(stem.back())) stem.remove_suffix(1);
    // Leaves room for the extension: with ".pdf" the stem keeps at most 196 bytes.
    stem = cut_utf8(stem, kMaxProposedName - dot_extension.size());
    if (stem.empty()) stem = "MerkaloBilder";
    return std::string(stem) + dot_extension;
}

std::string save_name_like(std::string_view path, SaveKind kind) {
    std::string_view name = base_name_of(path);
    const std::size_t dot = name.rfind('.');
    // A leading dot starts no extension: for a PDF, ".notes" is passed on whole and becomes
    // "notes.pdf".
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return clean_save_name(name, kind);
}

}  // namespace merkalo
