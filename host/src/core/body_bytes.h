#pragma once
// Storage for the body of a bridge call. Knows nothing of the toolkit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace merkalo {

namespace body_storage {
// Large storage (a save block's) is kept in one spare slot when freed and handed to the next
// request of the same size: a save sends block after block, and fresh memory costs a page
// fault per 4 KiB, about three times the copy into it. The spare's pages are left to the
// system to reclaim while it waits. Small storage goes straight to the heap.
inline constexpr std::size_t spare_from = std::size_t{4} << 20;
void* take(std::size_t bytes);             // the spare when it has this size, else nullptr
bool keep(void* storage, std::size_t bytes);  // true when kept as the spare (then not freed)
}  // namespace body_storage

// Leaves bytes uninitialised when a vector grows: the body reader overwrites every byte it
// keeps, and zero-filling a 16 MiB block before reading into it costs as much as the read.
template <class T>
struct BodyAllocator {
    using value_type = T;
    BodyAllocator() = default;
    template <class U>
    BodyAllocator(const BodyAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n * sizeof(T) >= body_storage::spare_from) {
            if (void* spare = body_storage::take(n * sizeof(T))) return static_cast<T*>(spare);
        }
        return std::allocator<T>{}.allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) >= body_storage::spare_from && body_storage::keep(p, n * sizeof(T))) return;
        std::allocator<T>{}.deallocate(p, n);
    }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const BodyAllocator&, const BodyAllocator&) { return true; }
};

// The bytes of a call's body.
using BodyBytes = std::vector<std::uint8_t, BodyAllocator<std::uint8_t>>;

}  // namespace merkalo
