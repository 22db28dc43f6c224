// The cleaning of a window title from any bytes, checked against glibc's own UTF-8 decoder
// (iconv): what comes out is well-formed, has no control character and at most 200 characters,
// keeps the input's characters in order, stays as it is when cleaned again, and is the input
// itself when that was a clean title already. Input: the page's title text as bytes.
#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/window_title.h"
#include "fuzz_support.h"

namespace {

// The code points of `text`, or false when iconv finds it no well-formed UTF-8.
bool decode(const std::string& text, std::vector<char32_t>& points) {
    static iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
    FUZZ_EXPECT(converter != reinterpret_cast<iconv_t>(-1), "iconv for UTF-8");
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string in = text;
    std::vector<char> out(in.size() * 4 + 4);
    char* from = in.data();
    std::size_t from_left = in.size();
    char* to = out.data();
    std::size_t to_left = out.size();
    if (iconv(converter, &from, &from_left, &to, &to_left) == static_cast<std::size_t>(-1)) return false;
    std::size_t produced = out.size() - to_left;
    points.clear();
    for (std::size_t i = 0; i + 3 < produced; i += 4) {
        auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(out[i + k])); };
        points.push_back(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
    }
    return true;
}

bool control(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string clean = merkalo::clean_window_title(text);

    std::vector<char32_t> out;
    FUZZ_EXPECT(decode(clean, out), "well-formed UTF-8");
    FUZZ_EXPECT(out.size() <= merkalo::max_window_title, "at most 200 characters");
    for (char32_t c : out) FUZZ_EXPECT(!control(c), "no control character");
    FUZZ_EXPECT(merkalo::clean_window_title(clean) == clean, "cleaned once for all");

    // Its bytes are the input's, in order, only some left out.
    std::size_t at = 0;
    for (char c : clean) {
        at = text.find(c, at);
        FUZZ_EXPECT(at != std::string::npos, "taken from the input in order");
        ++at;
    }

    std::vector<char32_t> in;
    bool clean_already = decode(text, in) && in.size() <= merkalo::max_window_title;
    for (char32_t c : in) clean_already = clean_already && !control(c);
    if (clean_already) FUZZ_EXPECT(clean == text, "a clean title stays whole");
    return 0;
}
