/*
 * Pure text work on names: cleaning bounds the length and leaves a single path component,
 * numbering adds its suffix on top of that bound, and a checksum line carries the name in escaped
 * form.
 */
#include "core/export_names.h"

#include "core/file_name_text.h"

namespace merkalo {

namespace {

// Where the extension begins (its dot), or npos; a dot at the start names a hidden file.
std::size_t extension_at(std::string_view name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

}  // namespace

std::optional<std::string> clean_export_name(std::string_view name) {
    std::string cleaned = with_safe_name_characters(name);
    if (cleaned.size() > kMaxExportName) {
        const std::size_t dot = extension_at(cleaned);
        // An ending of more than 16 bytes, its dot included, counts as part of the stem and may be
        // cut.
        const std::string_view extension =
            dot != std::string::npos && cleaned.size() - dot <= 16 ? std::string_view(cleaned).substr(dot) : std::string_view();
        std::string_view stem = std::string_view(cleaned).substr(0, cleaned.size() - extension.size());
        // A 250-byte name ending in ".jpg" keeps 200 - 4 = 196 bytes of stem, fewer if a character
        // straddles that point. Both views point into cleaned, so the new string is built before
        // it is assigned.
        cleaned = std::string(cut_utf8(stem, kMaxExportName - extension.size())) + std::string(extension);
    }
    if (cleaned.empty() || cleaned == "." || cleaned == "..") return std::nullopt;
    return cleaned;
}

std::string numbered_name(std::string_view name, unsigned n) {
    if (n <= 1) return std::string(name);
    const std::size_t dot = extension_at(name);
    const std::string_view stem = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
}

std::string sums_line(std::string_view hex, std::string_view name) {
    std::string escaped;
    bool marked = false;
    for (char c : name) {
        if (c == '\\') {
            escaped += "\\\\";
            marked = true;
        } else if (c == '\n') {
            escaped += "\\n";
            marked = true;
        } else {
            escaped += c;
        }
    }
    // The leading backslash tells sha256sum to undo the escapes in the name.
    return (marked ? "\\" : "") + std::string(hex) + "  " + escaped + "\n";
}

}  // namespace merkalo
