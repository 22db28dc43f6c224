#include "core/window_title.h"

#include <cstdint>

#include "core/command_args.h"
#include "core/permissions.h"

namespace merkalo {
namespace {

bool continuation(std::string_view text, std::size_t at, unsigned char low = 0x80, unsigned char high = 0xbf) {
    if (at >= text.size()) return false;
    auto byte = static_cast<unsigned char>(text[at]);
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 character at `at` (RFC 3629: no overlong forms, no
// surrogates, nothing beyond U+10FFFF), 0 when the bytes there start none; its code point in `point`.
std::size_t character_at(std::string_view text, std::size_t at, char32_t& point) {
    auto lead = static_cast<unsigned char>(text[at]);
    auto bits = [&](std::size_t n) {
        char32_t value = 0;
        for (std::size_t i = 1; i < n; ++i) value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
        return value;
    };
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    if (lead >= 0xc2 && lead <= 0xdf && continuation(text, at + 1)) {
        point = (char32_t(lead & 0x1f) << 6) | bits(2);
        return 2;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        unsigned char low = lead == 0xe0 ? 0xa0 : 0x80, high = lead == 0xed ? 0x9f : 0xbf;
        if (continuation(text, at + 1, low, high) && continuation(text, at + 2)) {
            point = (char32_t(lead & 0x0f) << 12) | bits(3);
            return 3;
        }
        return 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        unsigned char low = lead == 0xf0 ? 0x90 : 0x80, high = lead == 0xf4 ? 0x8f : 0xbf;
        if (continuation(text, at + 1, low, high) && continuation(text, at + 2) && continuation(text, at + 3)) {
            point = (char32_t(lead & 0x07) << 18) | bits(4);
            return 4;
        }
    }
    return 0;
}

bool control(char32_t point) { return point < 0x20 || (point >= 0x7f && point <= 0x9f); }

CommandReply window_title(const CommandCall& call, MainWindowTitle& title) {
    std::string text;
    try {
        ArgumentReader args("window_title", call);
        text = args.text("title");
        args.no_others({"title"});
    } catch (const ArgumentError& e) {
        return CommandReply::error(e.what());
    }
    if (!call.from_main_window) return CommandReply::error(refusal_not_main_window("window_title"));
    title.set(clean_window_title(text));
    return CommandReply::value(nullptr);
}

}  // namespace

std::string clean_window_title(std::string_view text) {
    std::string clean;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size() && characters < max_window_title;) {
        char32_t point = 0;
        std::size_t length = character_at(text, at, point);
        if (length == 0) {
            ++at;
            continue;
        }
        if (!control(point)) {
            clean.append(text.substr(at, length));
            ++characters;
        }
        at += length;
    }
    return clean;
}

void register_window_title(CommandTable& commands, MainWindowTitle& title) {
    CommandSpec spec;
    // Room for a title far longer than it is kept, every character escaped.
    spec.max_body = 64 * 1024;
    // The toolkit's window is the main thread's, and the work is a few checks: it runs here.
    spec.run = [&title](CommandCall call, ReplyFn reply) { reply(window_title(call, title)); };
    commands.add("window_title", std::move(spec));
}

}  // namespace merkalo
