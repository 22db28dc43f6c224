#pragma once
// Clean-ups that run once when the application exits normally (after its last window is gone).
#include <functional>
#include <mutex>
#include <vector>

namespace merkalo {

class ExitHandler {
public:
    void add(std::function<void()> cleanup);
    // Runs every clean-up in the order added, once; later calls do nothing.
    void run();

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> cleanups_;
    bool done_ = false;
};

}  // namespace merkalo
