/*
 * Holds one optional path behind a mutex, and offers helpers that split a path and make its bytes
 * displayable. path() returns a copy taken under the lock, so a later set() or forget() does not
 * touch what a caller already has.
 */
#include "core/current_file.h"

#include <utility>

namespace merkalo {

void CurrentFile::set(std::string path) {
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
}

void CurrentFile::forget() {
    std::lock_guard lock(mutex_);
    path_.reset();
}

std::optional<std::string> CurrentFile::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

// Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole text is returned; a path
// ending in a slash gives an empty name.
std::string_view base_name_of(std::string_view path) { return path.substr(path.rfind('/') + 1); }

std::string folder_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

namespace {

// Length of the valid UTF-8 sequence at `at`, 0 when there is none (overlong forms, surrogates
// and values beyond U+10FFFF are not valid).
std::size_t sequence_at(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t n = 0;
    // Only the second byte has a narrowed range, set by the lead. ED A0 80, a surrogate, fails
    // because A0 is above 9F.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + n > s.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return n;
}

}  // namespace

std::string as_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        if (std::size_t n = sequence_at(bytes, at)) {
            out.append(bytes.substr(at, n));
            at += n;
        } else {
            out.append("\xEF\xBF\xBD");
            // Moves on by one byte only, so good text after a broken start survives: E2 41 becomes
            // U+FFFD followed by "A".
            ++at;
        }
    }
    return out;
}

}  // namespace merkalo
