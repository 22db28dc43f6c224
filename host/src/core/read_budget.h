#pragma once
// The bytes that answers to one window's reads may hold at once. A read starts only when its
// length fits beside the bytes still held, in the order the reads came; its bytes count until
// the last holder of its lease lets go, which the bridge does once the web view has taken the
// answer. Knows nothing of the toolkit; any thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace merkalo {

class ReadBudget {
public:
    // Held by an answer for as long as its bytes are; type-erased so that a reply can carry it.
    using Lease = std::shared_ptr<void>;
    using Start = std::function<void(Lease)>;

    // `bytes` at once; at most `waiting` reads wait for room, further ones are refused.
    ReadBudget(std::uint64_t bytes, std::size_t waiting);

    // Calls `start` with a lease on `length` bytes once they fit: at once on this thread, or
    // later on the thread whose lease made the room. A read longer than the whole budget starts
    // when nothing else is held. False, and `start` never called, when too many reads wait.
    bool admit(std::uint64_t length, Start start);

    std::uint64_t held() const;       // bytes under lease now
    std::uint64_t most_held() const;  // the most ever held at once
    std::size_t waiting() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace merkalo
