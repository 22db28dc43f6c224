/*
 * Hands a freed block to the next request of exactly the same size, and counts the blocks handed
 * out so that release() can tell whether another may still come back.
 */
#include "core/body_bytes.h"

namespace merkalo {

void* BodySpare::allocate(std::size_t bytes) {
    {
        std::lock_guard guard(lock_);
        if (spare_ && spare_bytes_ == bytes) {
            ++in_use_;
            spare_bytes_ = 0;
            return std::exchange(spare_, nullptr);
        }
    }
    void* storage = ::operator new(bytes);
    std::lock_guard guard(lock_);
    // Counted only once operator new has returned, so an allocation that throws leaves the count
    // as it was.
    ++in_use_;
    return storage;
}

void BodySpare::deallocate(void* storage, std::size_t bytes) noexcept {
    {
        std::lock_guard guard(lock_);
        --in_use_;
        if (!spare_) {
            spare_ = storage;
            spare_bytes_ = bytes;
            return;
        }
    }
    ::operator delete(storage);
}

bool BodySpare::release() {
    void* freed = nullptr;
    bool idle = false;
    {
        std::lock_guard guard(lock_);
        freed = std::exchange(spare_, nullptr);
        spare_bytes_ = 0;
        idle = in_use_ == 0;
    }
    ::operator delete(freed);
    return idle;
}

}  // namespace merkalo
