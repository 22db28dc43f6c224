#pragma once
// The files of recent native drops and of files handed to the program, kept by the host so that
// the interface can fetch them by batch number and position without ever naming a path. Knows
// nothing of the toolkit.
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

// Where a batch came from. The page takes a drop at once or refuses it, so only the latest
// drops are kept; handed files wait in the page until it is free, so every one is kept.
enum class BatchSource { drop, handover };

class DropBatches {
public:
    // Drops beyond this many are forgotten, the oldest first. Handed files are not counted: a
    // batch holds only paths, and the page may have any number of them waiting.
    static constexpr std::size_t kept = 8;

    // Keeps the paths of one batch (in the order given) and answers its number: `first`, then
    // one more for each batch (after the highest number, 1 again).
    explicit DropBatches(std::uint32_t first = 1) : next_(first) {}
    std::uint32_t add(std::vector<std::string> paths, BatchSource source = BatchSource::drop);

    // The path at `index` of batch `batch`, if the host announced that batch and still keeps it.
    std::optional<std::string> path(std::uint32_t batch, std::uint64_t index) const;

    // Forgets every batch (the page that was told of them is gone); numbers keep counting up.
    void clear();

private:
    struct Batch {
        std::uint32_t number;
        BatchSource source;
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
