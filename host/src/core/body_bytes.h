#pragma once
// Storage for the body of a bridge call. Knows nothing of the toolkit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace merkalo {

// Large storage (a save block's) goes to one spare slot when freed and is handed to the next
// request of the same size: a save sends block after block, and fresh memory costs a page
// fault per 4 KiB, about three times the copy into it. Small storage goes to the heap as usual.
namespace body_storage {
inline constexpr std::size_t large = std::size_t{4} << 20;
void* allocate(std::size_t bytes);                   // bytes >= large
void deallocate(void* storage, std::size_t bytes) noexcept;
// Frees the spare. False while large storage is still in use: it may come back as the spare.
bool release_spare();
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
        if (n >= body_storage::large / sizeof(T)) return static_cast<T*>(body_storage::allocate(n * sizeof(T)));
        return std::allocator<T>{}.allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n >= body_storage::large / sizeof(T)) return body_storage::deallocate(p, n * sizeof(T));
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
