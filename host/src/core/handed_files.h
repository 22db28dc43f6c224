#pragma once
// Files the desktop hands to the program (its command line, "open with", a second start), kept
// until the interface listens. Knows nothing of the toolkit; main thread only.
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace merkalo {

// The host event that announces handed files to the main window: [batch, names], as "foto-drop".
inline constexpr std::string_view files_event = "datei-oeffnen";

class HandedFiles {
public:
    // One hand-over: its local paths, in the order given; an empty list is not kept.
    void keep(std::vector<std::string> paths) {
        if (!paths.empty()) pending_.push_back(std::move(paths));
    }
    // Every hand-over not yet delivered, oldest first; none are kept afterwards.
    std::vector<std::vector<std::string>> take() { return std::exchange(pending_, {}); }

private:
    std::vector<std::vector<std::string>> pending_;
};

}  // namespace merkalo
