/*
 * Keeps lists of paths under running numbers and hands out single paths by number and position.
 * One mutex guards the counter and the batches, so the methods may be called from different
 * threads. The free functions cut paths down to the names that the event carries.
 */
#include "core/drop_batches.h"

#include <algorithm>

namespace merkalo {

std::uint32_t DropBatches::add(std::vector<std::string> paths, BatchSource source) {
    std::lock_guard lock(mutex_);
    std::uint32_t number = next_++;
    // After 4294967295 the counter wraps to 0, which is skipped.
    if (next_ == 0) next_ = 1;
    batches_.push_back({number, source, std::move(paths)});
    if (source == BatchSource::drop) {
        auto is_drop = [](const Batch& b) { return b.source == BatchSource::drop; };
        // A ninth drop pushes out the oldest drop, even when handed-over batches stand before it
        // in the queue.
        if (static_cast<std::size_t>(std::count_if(batches_.begin(), batches_.end(), is_drop)) > kept)
            batches_.erase(std::find_if(batches_.begin(), batches_.end(), is_drop));
    }
    return number;
}

std::optional<std::string> DropBatches::path(std::uint32_t batch, std::uint64_t index) const {
    std::lock_guard lock(mutex_);
    for (const auto& b : batches_)
        if (b.number == batch) {
            if (index >= b.paths.size()) return std::nullopt;
            return b.paths[static_cast<std::size_t>(index)];
        }
    return std::nullopt;
}

void DropBatches::clear() {
    std::lock_guard lock(mutex_);
    batches_.clear();
}

std::string_view base_name(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // "/a/b//" has become "/a/b" here and gives "b"; "/" alone is returned as it is, since cutting
    // after its slash would leave nothing.
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() == 1) return path;
    return path.substr(slash + 1);
}

nlohmann::json drop_event_payload(std::uint32_t batch, const std::vector<std::string>& paths) {
    nlohmann::json names = nlohmann::json::array();
    for (const auto& p : paths) names.push_back(std::string(base_name(p)));
    return nlohmann::json::array({batch, std::move(names)});
}

}  // namespace merkalo
