#pragma once
// The desktop launcher as tests see it: every request kept, in order, and answered at once with
// what the test set.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/desktop_launcher.h"

namespace merkalo::test {

class RecordedDesktopLauncher final : public DesktopLauncher {
public:
    struct Request {
        std::string what;  // "open" or "show"
        std::string path;
        bool operator==(const Request&) const = default;
    };
    bool launches = true;  // the answer the desktop gives

    std::vector<Request> taken() {
        std::lock_guard lock(mutex_);
        return std::exchange(requests_, {});
    }

    void open_file(const std::string& path, Done done) override { record("open", path, std::move(done)); }
    void show_in_folder(const std::string& path, Done done) override { record("show", path, std::move(done)); }

private:
    void record(std::string what, const std::string& path, Done done) {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back({std::move(what), path});
        }
        done(launches);
    }

    std::mutex mutex_;
    std::vector<Request> requests_;
};

}  // namespace merkalo::test
