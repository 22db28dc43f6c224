/*
 * Recycles one large block between allocations, with a single mutex over the slot, its size and
 * the count of blocks handed out. A block freed while the slot is taken goes back to the heap.
 * Heap calls run outside the lock.
 */
#include "core/body_bytes.h"

#include <mutex>

namespace merkalo::body_storage {
namespace {

std::mutex lock;
void* spare = nullptr;
std::size_t spare_bytes = 0;
std::size_t in_use = 0;  // large storage handed out and not yet freed

}  // namespace

void* allocate(std::size_t bytes) {
    {
        std::lock_guard guard(lock);
        if (spare && spare_bytes == bytes) {
            ++in_use;
            spare_bytes = 0;
            return std::exchange(spare, nullptr);
        }
    }
    // Counted only after operator new, which may throw: a failed request must not leave in_use
    // raised.
    void* storage = ::operator new(bytes);
    std::lock_guard guard(lock);
    ++in_use;
    return storage;
}

void deallocate(void* storage, std::size_t bytes) noexcept {
    {
        std::lock_guard guard(lock);
        --in_use;
        if (!spare) {
            spare = storage;
            spare_bytes = bytes;
            return;
        }
    }
    ::operator delete(storage);
}

bool release_spare() {
    void* freed = nullptr;
    bool idle = false;
    {
        std::lock_guard guard(lock);
        // Taken out under the lock, so that no allocate can hand out the block about to be
        // deleted.
        freed = std::exchange(spare, nullptr);
        spare_bytes = 0;
        idle = in_use == 0;
    }
    ::operator delete(freed);
    return idle;
}

}  // namespace merkalo::body_storage
