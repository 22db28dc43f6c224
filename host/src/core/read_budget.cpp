/*
 * Shares out a byte budget among reads. admit either starts a read at once with a lease, queues
 * it, or refuses it; destroying the last copy of a lease returns its bytes and starts whatever now
 * fits from the head of the queue. One mutex guards counters and queue, and callbacks run outside
 * it.
 */
#include "core/read_budget.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace merkalo {

// Shared with every lease, so a lease that outlives the ReadBudget still has a state to give its
// bytes back to.
struct ReadBudget::State : std::enable_shared_from_this<State> {
    struct Waiting {
        std::uint64_t length;
        Start start;
    };
    struct Hold {
        Hold(std::shared_ptr<State> s, std::uint64_t l) : state(std::move(s)), length(l) {}
        // A copy would release the same bytes a second time; sharing goes through the shared_ptr
        // instead.
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { state->release(length); }
        std::shared_ptr<State> state;
        std::uint64_t length;
    };

    const std::uint64_t bytes;
    const std::size_t waiting_at_most;
    mutable std::mutex mutex;
    std::uint64_t held = 0, most_held = 0;
    std::deque<Waiting> waiting;

    State(std::uint64_t b, std::size_t w) : bytes(b), waiting_at_most(w) {}

    // The min keeps the unsigned subtraction from wrapping: with a budget of 100 and a lone read
    // of 150 held, the room is 100 - 100 = 0, not a huge number.
    bool fits(std::uint64_t length) const { return held == 0 || length <= bytes - std::min(held, bytes); }

    // Under the lock: counts the bytes and makes the lease that gives them back.
    Lease take(std::uint64_t length) {
        held += length;
        most_held = std::max(most_held, held);
        return std::make_shared<Hold>(shared_from_this(), length);
    }

    void release(std::uint64_t length) {
        std::vector<std::pair<Start, Lease>> ready;
        {
            std::lock_guard lock(mutex);
            held -= length;
            // Stops at the first read that does not fit. Each take raises `held` before the next
            // test: with a budget of 100 and nothing held, waiting reads of 60, 30 and 20 start
            // the first two only.
            while (!waiting.empty() && fits(waiting.front().length)) {
                Waiting next = std::move(waiting.front());
                waiting.pop_front();
                ready.emplace_back(std::move(next.start), take(next.length));
            }
        }
        // Outside the lock: a start may end at once and give its room back.
        for (auto& [start, lease] : ready) start(std::move(lease));
    }
};

ReadBudget::ReadBudget(std::uint64_t bytes, std::size_t waiting)
    : state_(std::make_shared<State>(bytes, waiting)) {}

bool ReadBudget::admit(std::uint64_t length, Start start) {
    Lease lease;
    {
        std::lock_guard lock(state_->mutex);
        // Later reads wait behind earlier ones even where they would fit: none waits for ever.
        if (state_->waiting.empty() && state_->fits(length)) {
            lease = state_->take(length);
        } else {
            if (state_->waiting.size() >= state_->waiting_at_most) return false;
            state_->waiting.push_back({length, std::move(start)});
            return true;
        }
    }
    start(std::move(lease));
    return true;
}

std::uint64_t ReadBudget::held() const {
    std::lock_guard lock(state_->mutex);
    return state_->held;
}

std::uint64_t ReadBudget::most_held() const {
    std::lock_guard lock(state_->mutex);
    return state_->most_held;
}

std::size_t ReadBudget::waiting() const {
    std::lock_guard lock(state_->mutex);
    return state_->waiting.size();
}

}  // namespace merkalo
