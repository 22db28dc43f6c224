#pragma once
// File-name patterns for GTK 3 file filters, which match case-sensitively: "FOTO.JPG" from a
// camera or an existing "Bericht.PDF" must be listed too.
#include <cctype>
#include <string>
#include <string_view>

namespace merkalo {

inline std::string any_case_pattern(std::string_view extension) {
    std::string pattern = "*.";
    for (unsigned char c : extension) {
        if (std::isalpha(c)) {
            pattern += '[';
            pattern += char(std::tolower(c));
            pattern += char(std::toupper(c));
            pattern += ']';
        } else {
            pattern += char(c);
        }
    }
    return pattern;
}

}  // namespace merkalo
