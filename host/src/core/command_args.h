#pragma once
// The bridge's reading of a command's JSON arguments. Every failure is the bridge's own
// argument error: a German text that ends the call before the command runs.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/command.h"

namespace merkalo {

struct ArgumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ArgumentReader {
public:
    // Takes the call's body as a JSON object; throws ArgumentError when it is none.
    ArgumentReader(std::string_view command, const CommandCall& call);

    // Each throws ArgumentError when the argument is missing or does not fit: no floats
    // (also none without a fraction), no negatives, nothing beyond the type's range.
    std::uint32_t u32(std::string_view name) const;
    std::uint64_t u64(std::string_view name) const;
    std::string text(std::string_view name) const;
    // The position in `choices` of the text the argument is.
    std::size_t one_of(std::string_view name, std::initializer_list<std::string_view> choices) const;
    // Whether the object has the member `name`.
    bool has(std::string_view name) const;
    // Throws ArgumentError when the object has a member not among `names`.
    void no_others(std::initializer_list<std::string_view> names) const;

private:
    const nlohmann::json& field(std::string_view name) const;
    std::uint64_t unsigned_up_to(std::string_view name, std::uint64_t max) const;
    [[noreturn]] void fail(std::string_view why) const;

    std::string command_;
    nlohmann::json args_;
};

}  // namespace merkalo
