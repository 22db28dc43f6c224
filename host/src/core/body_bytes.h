#pragma once
// Storage for the body of a bridge call. Knows nothing of the toolkit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace merkalo {

// Large storage (a save block's) goes to one spare slot when freed and is handed to the next
// request of the same size: a save sends block after block, and fresh memory costs a page
// fault per 4 KiB, about three times the copy into it. The reader of bodies owns one; bodies
// made without one (a file read, a test's block) take all their storage from the heap.
class BodySpare {
public:
    static constexpr std::size_t large = std::size_t{4} << 20;

    BodySpare() = default;
    BodySpare(const BodySpare&) = delete;
    BodySpare& operator=(const BodySpare&) = delete;
    ~BodySpare() { ::operator delete(spare_); }

    void* allocate(std::size_t bytes);  // bytes >= large
    void deallocate(void* storage, std::size_t bytes) noexcept;
    // Frees the spare. False while large storage is still in use: it may come back as the spare.
    bool release();

private:
    std::mutex lock_;
    void* spare_ = nullptr;
    std::size_t spare_bytes_ = 0;
    std::size_t in_use_ = 0;  // large storage handed out and not yet freed
};

// Leaves bytes uninitialised when a vector grows: the body reader overwrites every byte it
// keeps, and zero-filling a 16 MiB block before reading into it costs as much as the read.
// Large storage comes from the spare it was given, which lives as long as storage from it does
// (a block may still be written on a worker after its reader is gone).
template <class T>
struct BodyAllocator {
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    BodyAllocator() = default;
    explicit BodyAllocator(std::shared_ptr<BodySpare> spare) noexcept : spare(std::move(spare)) {}
    template <class U>
    BodyAllocator(const BodyAllocator<U>& other) noexcept : spare(other.spare) {}

    T* allocate(std::size_t n) {
        if (spare && n >= BodySpare::large / sizeof(T)) return static_cast<T*>(spare->allocate(n * sizeof(T)));
        return std::allocator<T>{}.allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (spare && n >= BodySpare::large / sizeof(T)) return spare->deallocate(p, n * sizeof(T));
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
    template <class U>
    friend bool operator==(const BodyAllocator& a, const BodyAllocator<U>& b) {
        return a.spare == b.spare;
    }

    std::shared_ptr<BodySpare> spare;
};

// The bytes of a call's body.
using BodyBytes = std::vector<std::uint8_t, BodyAllocator<std::uint8_t>>;

}  // namespace merkalo
