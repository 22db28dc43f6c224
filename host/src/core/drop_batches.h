#pragma once
// The files of recent native drops, kept by the host so that the interface can fetch them by
// drop number and position without ever naming a path. Knows nothing of the toolkit.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace merkalo {

// The host event that announces a drop to the main window: [batch, names].
inline constexpr std::string_view drop_event = "foto-drop";

class DropBatches {
public:
    // A page works through one drop at a time; older drops are forgotten beyond this.
    static constexpr std::size_t kept = 8;

    // Keeps the paths of one drop (in drop order) and answers its number: `first`, then one more
    // for each drop (after the highest number, 1 again).
    explicit DropBatches(std::uint32_t first = 1) : next_(first) {}
    std::uint32_t add(std::vector<std::string> paths);

    // The path at `index` of drop `batch`, if the host announced that drop and still keeps it.
    std::optional<std::string> path(std::uint32_t batch, std::uint64_t index) const;

    // Forgets every drop (the page that was told of them is gone); numbers keep counting up.
    void clear();

private:
    struct Batch {
        std::uint32_t number;
        std::vector<std::string> paths;
    };
    mutable std::mutex mutex_;
    std::uint32_t next_;
    std::deque<Batch> batches_;
};

// The last part of a path: what the user sees of a dropped file.
std::string_view base_name(std::string_view path);

// The event's payload: [batch, the base names of the paths in order].
nlohmann::json drop_event_payload(std::uint32_t batch, const std::vector<std::string>& paths);

}  // namespace merkalo
