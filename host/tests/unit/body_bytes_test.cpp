#include "core/body_bytes.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

namespace merkalo {
namespace {

bool filled_with(const BodyBytes& body, std::uint8_t value) {
    return std::all_of(body.begin(), body.end(), [value](std::uint8_t b) { return b == value; });
}

BodyBytes body_of(const std::shared_ptr<BodySpare>& spare, std::size_t size, std::uint8_t value) {
    BodyBytes body(size, BodyAllocator<std::uint8_t>(spare));
    std::fill(body.begin(), body.end(), value);
    return body;
}

// Block storage is reused from one body to the next: two bodies alive at once must never share
// it, a spare of another size must not be handed out, and it is released only once no large
// body is alive any more.
TEST(BodyStorage, BodiesAliveTogetherNeverShareStorage) {
    const std::size_t block = BodySpare::large + 1;
    auto storage = std::make_shared<BodySpare>();
    ASSERT_TRUE(storage->release());

    BodyBytes first = body_of(storage, block, 1);
    BodyBytes second = body_of(storage, block, 2);
    EXPECT_NE(first.data(), second.data());

    const std::uint8_t* spare = first.data();
    first = BodyBytes();  // its storage becomes the spare
    BodyBytes larger = body_of(storage, 2 * block, 4);
    EXPECT_NE(larger.data(), spare);  // too small for it
    BodyBytes third = body_of(storage, block, 3);
    BodyBytes fourth = body_of(storage, block, 5);
    EXPECT_TRUE(filled_with(second, 2));
    EXPECT_TRUE(filled_with(third, 3));
    EXPECT_TRUE(filled_with(larger, 4));
    EXPECT_TRUE(filled_with(fourth, 5));
    EXPECT_NE(third.data(), second.data());
    EXPECT_NE(fourth.data(), third.data());

    EXPECT_FALSE(storage->release());  // bodies still alive may come back as the spare
    second = BodyBytes();
    third = BodyBytes();
    larger = BodyBytes();
    fourth = BodyBytes();
    EXPECT_TRUE(storage->release());

    // Small bodies never touch the spare.
    BodyBytes small = body_of(storage, 16, 7);
    EXPECT_TRUE(storage->release());
    EXPECT_TRUE(filled_with(small, 7));
}

}  // namespace
}  // namespace merkalo
