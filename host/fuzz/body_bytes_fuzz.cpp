// Body storage under arbitrary sequences of bodies made and dropped: live bodies never share
// storage and keep their bytes, the spare is only released when no large body is alive.
// Input: one byte per step: the low four bits choose the size, the next two the body slot (a
// slot that holds a body is emptied instead), the next asks whether the spare may go.
#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "core/body_bytes.h"
#include "fuzz_support.h"

namespace {

using namespace merkalo;

constexpr std::size_t L = BodySpare::large;
// Enough for every path of the spare (make, drop, make again while others live).
constexpr std::size_t kSteps = 6;
// Around the boundary of large storage, and mostly small: a large body costs about a
// millisecond under AddressSanitizer (it poisons the whole block when it is made and freed).
constexpr std::array<std::size_t, 16> sizes = {1, 7, 16, 50, 200, 1000, 4096, 8192, 65536, 100000, 3000, 300,
                                               L - 1, L, L + 1, 2 * L};

// Storage straight from the allocator: a vector would touch every byte of a large body on
// growth in an instrumented build (each element's empty construction is counted), which makes
// a step cost milliseconds.
class Storage {
public:
    Storage() = default;
    Storage(BodyAllocator<std::uint8_t> allocator, std::size_t n)
        : allocator_(std::move(allocator)), data_(allocator_.allocate(n)), size_(n) {}
    Storage(const Storage&) = delete;
    Storage& operator=(Storage&& other) noexcept {
        free();
        allocator_ = std::move(other.allocator_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }
    ~Storage() { free(); }
    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t* begin() const { return data_; }
    std::uint8_t* end() const { return data_ + size_; }

private:
    void free() {
        if (data_) allocator_.deallocate(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
    BodyAllocator<std::uint8_t> allocator_;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

struct Slot {
    Storage body;
    std::uint8_t mark = 0;
};

// Only the first and the last page are touched, so that a step stays cheap.
void stamp(Storage& body, std::uint8_t mark) {
    const std::size_t n = std::min<std::size_t>(body.size(), 4096);
    std::fill(body.begin(), body.begin() + n, mark);
    std::fill(body.end() - n, body.end(), mark);
}

bool stamped(const Storage& body, std::uint8_t mark) {
    const std::size_t n = std::min<std::size_t>(body.size(), 4096);
    return std::all_of(body.begin(), body.begin() + n, [&](auto b) { return b == mark; }) &&
           std::all_of(body.end() - n, body.end(), [&](auto b) { return b == mark; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto spare = std::make_shared<BodySpare>();
    std::array<Slot, 4> slots;
    std::uint8_t next_mark = 1;
    for (std::size_t i = 0; i < std::min<std::size_t>(size, kSteps); ++i) {
        Slot& slot = slots[(data[i] >> 4) & 3];
        if (!slot.body.empty()) {
            FUZZ_EXPECT(stamped(slot.body, slot.mark), "a body keeps its bytes");
            slot.body = Storage();
        } else {
            slot.body = Storage(BodyAllocator<std::uint8_t>(spare), sizes[data[i] & 15]);
            slot.mark = next_mark++;
            stamp(slot.body, slot.mark);
        }
        for (auto& a : slots)
            for (auto& b : slots)
                if (&a != &b && !a.body.empty() && !b.body.empty())
                    FUZZ_EXPECT(a.body.data() != b.body.data(), "live bodies never share storage");
        if (data[i] & 0x40) {
            bool large_alive = false;
            for (auto& s : slots) large_alive |= s.body.size() >= L;
            const bool idle = spare->release();
            FUZZ_EXPECT(idle == !large_alive, "the spare goes when no large body is alive");
        }
    }
    for (auto& s : slots)
        if (!s.body.empty()) FUZZ_EXPECT(stamped(s.body, s.mark), "a body keeps its bytes");
    for (auto& s : slots) s.body = Storage();
    FUZZ_EXPECT(spare->release(), "nothing large alive at the end");
    return 0;
}
