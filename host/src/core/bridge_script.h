#pragma once
// The page side of the command bridge: installs the frozen window.merkaloHost before the page's
// own scripts run. Host events reach it through window.__merkaloHostEvent(event, payload).
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace merkalo {

const std::string& bridge_script();

// The script a shell evaluates in the page to deliver one host event.
std::string event_delivery_script(std::string_view event, const nlohmann::json& payload);

}  // namespace merkalo
