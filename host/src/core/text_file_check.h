#pragma once
// The content check of a saved text file, fed block by block: strict UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF) holding no control character but TAB and LF, as the
// interface writes it. A character may be split between two blocks.
#include <cstdint>
#include <span>

namespace merkalo {

class TextFileCheck {
public:
    // False from the first byte that breaks the rules on.
    bool feed(std::span<const std::uint8_t> bytes);
    // Whether everything fed so far is whole characters that pass.
    bool complete() const { return ok_ && missing_ == 0; }

private:
    bool ok_ = true;
    int missing_ = 0;          // continuation bytes still owed
    std::uint32_t code_ = 0;   // the character read so far
    std::uint32_t lowest_ = 0; // the smallest character its length may encode
};

}  // namespace merkalo
