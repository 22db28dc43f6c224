/*
 * Collects clean-ups under a lock but runs them outside it, so that one of them may call back into
 * the handler without deadlocking.
 */
#include "core/exit_handler.h"

namespace merkalo {

void ExitHandler::add(std::function<void()> cleanup) {
    std::lock_guard lock(mutex_);
    cleanups_.push_back(std::move(cleanup));
}

void ExitHandler::run() {
    std::vector<std::function<void()>> cleanups;
    {
        std::lock_guard lock(mutex_);
        if (done_) return;
        done_ = true;
        cleanups.swap(cleanups_);
    }
    for (auto& cleanup : cleanups) cleanup();
}

}  // namespace merkalo
