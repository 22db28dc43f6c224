#pragma once
// The names of exported photos: cleaned as a file name in one folder, numbered when taken, and
// the line of a SHA256SUMS file that `sha256sum -c` reads. Names are UTF-8 byte strings.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace merkalo {

inline constexpr std::size_t kMaxExportName = 200;  // bytes, before any " (2)"

// No slash and no control character (each becomes "_"), at most kMaxExportName bytes cut at a
// character's boundary with the extension kept; none when nothing usable is left ("", ".", "..").
std::optional<std::string> clean_export_name(std::string_view name);

// The name for the `n`-th try: the name itself for 1, else " (n)" before its extension
// ("Foto.jpg" -> "Foto (2).jpg"; a leading dot does not start an extension).
std::string numbered_name(std::string_view name, unsigned n);

// "<64 hex digits>  <name>\n", escaped as sha256sum writes a name with a backslash or a line break.
std::string sums_line(std::string_view hex, std::string_view name);

}  // namespace merkalo
