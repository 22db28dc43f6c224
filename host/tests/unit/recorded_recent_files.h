#pragma once
// The recent files as tests see them: every note kept, in order, for the test to take.
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/recent_files.h"

namespace merkalo::test {

class RecordedRecentFiles final : public RecentFiles {
public:
    using Note = std::pair<std::string, std::string>;  // path, media type
    // The notes so far, which are then forgotten.
    std::vector<Note> taken() {
        std::lock_guard lock(mutex_);
        return std::exchange(noted_, {});
    }

protected:
    void add(const std::string& path, std::string_view mime_type) override {
        std::lock_guard lock(mutex_);
        noted_.emplace_back(path, std::string(mime_type));
    }

private:
    std::mutex mutex_;
    std::vector<Note> noted_;
};

}  // namespace merkalo::test
