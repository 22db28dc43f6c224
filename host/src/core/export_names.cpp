#include "core/export_names.h"

namespace merkalo {

namespace {

// Where the extension begins (its dot), or npos; a dot at the start names a hidden file.
std::size_t extension_at(std::string_view name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

// The longest prefix of at most `bytes` bytes that does not split a UTF-8 sequence.
std::string_view cut(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

std::optional<std::string> clean_export_name(std::string_view name) {
    std::string cleaned;
    cleaned.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // C1 controls are U+0080 to U+009F: 0xC2 followed by 0x80 to 0x9F.
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(name[i + 1]) >= 0x80) {
            cleaned += '_';
            ++i;
        } else if (c < 0x20 || c == 0x7F || c == '/') {
            cleaned += '_';
        } else {
            cleaned += static_cast<char>(c);
        }
    }
    if (cleaned.size() > kMaxExportName) {
        const std::size_t dot = extension_at(cleaned);
        const std::string_view extension =
            dot != std::string::npos && cleaned.size() - dot <= 16 ? std::string_view(cleaned).substr(dot) : std::string_view();
        std::string_view stem = std::string_view(cleaned).substr(0, cleaned.size() - extension.size());
        cleaned = std::string(cut(stem, kMaxExportName - extension.size())) + std::string(extension);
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
    return (marked ? "\\" : "") + std::string(hex) + "  " + escaped + "\n";
}

}  // namespace merkalo
