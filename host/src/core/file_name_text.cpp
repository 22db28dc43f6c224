/*
 * Byte-wise rules for UTF-8 names, replacing unsuitable characters and shortening without
 * splitting one.
 */
#include "core/file_name_text.h"

namespace merkalo {

std::string with_safe_name_characters(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // C1 controls are U+0080 to U+009F: 0xC2 followed by 0x80 to 0x9F.
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            // One "_" stands for both bytes: C2 85 becomes "_", while C2 A0 is kept.
            safe += '_';
            ++i;
        } else if (c < 0x20 || c == 0x7F || c == '/') {
            safe += '_';
        } else {
            safe += static_cast<char>(c);
        }
    }
    return safe;
}

std::string_view cut_utf8(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // text[end] is the first byte dropped. "aé" (61 C3 A9) with limit 2 steps back from A9 to C3
    // and leaves "a".
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace merkalo
