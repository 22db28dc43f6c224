/*
 * Parses a call's body once in the constructor and then checks arguments as they are asked for.
 * The typed readers fetch their member through field(), so a missing one is reported before its
 * type is looked at. Every failure ends in fail(), which throws a text naming the command, so a
 * returned value has passed its checks.
 */
#include "core/command_args.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace merkalo {
namespace {

std::string in_quotes(std::string_view name) { return "„" + std::string(name) + "“"; }

}  // namespace

ArgumentReader::ArgumentReader(std::string_view command, const CommandCall& call) : command_(command) {
    // Tested before parsing: no bytes were kept for such a body, and the parser would blame the
    // format instead of the size.
    if (call.body_over_limit) fail("Die Angaben sind zu groß.");
    if (call.body_kind != BodyKind::Json) fail("Ein JSON-Objekt wird erwartet.");
    // With exceptions switched off, malformed text gives a discarded value, which is not an object
    // and so fails the next check.
    args_ = nlohmann::json::parse(call.body.begin(), call.body.end(), nullptr, false);
    if (!args_.is_object()) fail("Ein JSON-Objekt wird erwartet.");
}

void ArgumentReader::fail(std::string_view why) const {
    throw ArgumentError("Ungültige Angaben für " + in_quotes(command_) + ": " + std::string(why));
}

const nlohmann::json& ArgumentReader::field(std::string_view name) const {
    auto it = args_.find(name);
    // A member that is present with the value null gets past this and fails at the caller's type
    // check.
    if (it == args_.end()) fail("Die Angabe " + in_quotes(name) + " fehlt.");
    return *it;
}

std::uint64_t ArgumentReader::unsigned_up_to(std::string_view name, std::uint64_t max) const {
    const auto& value = field(name);
    // The parser keeps unsigned, negative and fractional numbers apart; numbers beyond 64 bits
    // arrive as floats and are refused with them.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > max)
        fail(in_quotes(name) + " muss eine ganze Zahl von 0 bis " + std::to_string(max) + " sein.");
    return value.get<std::uint64_t>();
}

std::uint32_t ArgumentReader::u32(std::string_view name) const {
    // The cast loses nothing, since the bound was already checked.
    return static_cast<std::uint32_t>(unsigned_up_to(name, std::numeric_limits<std::uint32_t>::max()));
}

std::uint64_t ArgumentReader::u64(std::string_view name) const {
    return unsigned_up_to(name, std::numeric_limits<std::uint64_t>::max());
}

std::string ArgumentReader::text(std::string_view name) const {
    const auto& value = field(name);
    if (!value.is_string()) fail(in_quotes(name) + " muss ein Text sein.");
    return value.get<std::string>();
}

std::size_t ArgumentReader::one_of(std::string_view name, std::initializer_list<std::string_view> choices) const {
    const auto& value = field(name);
    if (value.is_string()) {
        auto found = std::find(choices.begin(), choices.end(), value.get<std::string>());
        if (found != choices.end()) return static_cast<std::size_t>(found - choices.begin());
    }
    // Builds the list for the message: choices a, b and c become „a“, „b“ oder „c“, with "oder"
    // before the last one only. An argument that is no string at all gets the same message.
    std::string listed;
    for (auto it = choices.begin(); it != choices.end(); ++it) {
        if (it != choices.begin()) listed += std::next(it) == choices.end() ? " oder " : ", ";
        listed += in_quotes(*it);
    }
    fail(in_quotes(name) + " muss " + listed + " sein.");
}

bool ArgumentReader::has(std::string_view name) const { return args_.contains(name); }

// Catches misspelt names, which the readers would not notice because they look up only what they
// are asked for. It says nothing about missing members.
void ArgumentReader::no_others(std::initializer_list<std::string_view> names) const {
    for (const auto& member : args_.items())
        if (std::find(names.begin(), names.end(), member.key()) == names.end())
            fail("Die Angabe " + in_quotes(member.key()) + " ist unbekannt.");
}

}  // namespace merkalo
