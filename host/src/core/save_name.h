#pragma once
// The file name the save dialog proposes, made safe whatever the page sent: no slash and no
// control character (each becomes "_"), no leading dot or space, the kind's extension at the end,
// at most 200 bytes cut between characters, "MerkaloBilder" when nothing is left of the stem.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/save_kind.h"

namespace merkalo {

inline constexpr std::size_t kMaxProposedName = 200;

std::string clean_save_name(std::string_view name, SaveKind kind);

// The proposal for a file named like `path` (any bytes): its stem with the kind's extension.
std::string save_name_like(std::string_view path, SaveKind kind);

}  // namespace merkalo
