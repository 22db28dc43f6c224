#pragma once
// What the interface may ask of the host: the save, saved-file, announced-file, chosen-file,
// recovery, window-title and export commands, subscribing to a host event of its window and
// destroying its own window. Everything else is refused by the bridge.
#include <string>
#include <string_view>

namespace merkalo {

bool operation_permitted(std::string_view operation);

// The bridge's refusal texts (the page receives them as an Error, not as a command's text).
std::string refusal_not_permitted(std::string_view operation);
std::string refusal_unknown_command(std::string_view name);
std::string refusal_foreign_content();
std::string refusal_not_main_window(std::string_view operation);
std::string refusal_bad_request();

}  // namespace merkalo
