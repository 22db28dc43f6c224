/*
 * Decodes UTF-8 byte by byte, keeping a half-read character in the members between blocks; once a
 * byte fails, every later one is refused.
 */
#include "core/text_file_check.h"

namespace merkalo {

namespace {

bool allowed(std::uint32_t c) {
    if (c == '\t' || c == '\n') return true;
    if (c < 0x20 || c == 0x7f) return false;
    return c <= 0x10ffff && (c < 0xd800 || c > 0xdfff);
}

}  // namespace

bool TextFileCheck::feed(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        if (!ok_) return false;
        if (missing_ > 0) {
            if ((b & 0xc0) != 0x80) {
                ok_ = false;
                return false;
            }
            code_ = (code_ << 6) | (b & 0x3f);
            // Overlong forms show only once complete: C0 80 decodes to 0, below the 0x80 that two
            // bytes must reach.
            if (--missing_ == 0 && (code_ < lowest_ || !allowed(code_))) ok_ = false;
            continue;
        }
        if (b < 0x80) {
            if (!allowed(b)) ok_ = false;
        } else if ((b & 0xe0) == 0xc0) {
            code_ = b & 0x1f, missing_ = 1, lowest_ = 0x80;
        } else if ((b & 0xf0) == 0xe0) {
            code_ = b & 0x0f, missing_ = 2, lowest_ = 0x800;
        } else if ((b & 0xf8) == 0xf0) {
            // F5 to F7 pass here, but their characters exceed 0x10ffff and allowed() refuses them.
            code_ = b & 0x07, missing_ = 3, lowest_ = 0x10000;
        } else {
            ok_ = false;
        }
    }
    return ok_;
}

}  // namespace merkalo
