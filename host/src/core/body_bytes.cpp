#include "core/body_bytes.h"

#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace merkalo::body_storage {
namespace {

std::mutex spare_lock;
void* spare = nullptr;
std::size_t spare_bytes = 0;

// Lets the system take the pages back under memory pressure; written again, a page that was
// not taken is used as it is, one that was taken comes back zero-filled. The first page is
// left alone: it holds the heap's own record of the block.
void offer_pages(void* storage, std::size_t bytes) {
#ifdef MADV_FREE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(storage);
    const std::uintptr_t first = (begin + page) & ~(page - 1);
    const std::uintptr_t end = (begin + bytes) & ~(page - 1);
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_FREE);
#else
    (void)storage;
    (void)bytes;
#endif
}

}  // namespace

void* take(std::size_t bytes) {
    std::lock_guard lock(spare_lock);
    if (!spare || spare_bytes != bytes) return nullptr;
    spare_bytes = 0;
    return std::exchange(spare, nullptr);
}

bool keep(void* storage, std::size_t bytes) {
    {
        std::lock_guard lock(spare_lock);
        if (spare) return false;
        spare = storage;
        spare_bytes = bytes;
    }
    offer_pages(storage, bytes);
    return true;
}

}  // namespace merkalo::body_storage
