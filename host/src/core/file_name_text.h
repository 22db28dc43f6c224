#pragma once
// Text rules shared by the file names the host makes from the page's words: the proposed save
// name and the exported photos' names.
#include <cstddef>
#include <string>
#include <string_view>

namespace merkalo {

// `name` with each slash and control character (C0, DEL, C1 as UTF-8) replaced by "_".
std::string with_safe_name_characters(std::string_view name);

// The longest start of `text` within `limit` bytes that does not split a UTF-8 sequence.
std::string_view cut_utf8(std::string_view text, std::size_t limit);

}  // namespace merkalo
