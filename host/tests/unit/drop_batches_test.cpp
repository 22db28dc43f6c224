/*
 * Exercises the store that turns dropped or handed-over paths into batch numbers, and the event
 * payload that announces a batch. A path is found again only by batch number and index; anything
 * else gives nullopt. The tests settle how numbers advance, which batches are forgotten and when,
 * and what of a path the payload shows.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/drop_batches.h"

namespace merkalo {
namespace {

TEST(DropBatches, NumbersCountUpAndAddressOnlyWhatWasDropped) {
    DropBatches batches;
    std::uint32_t first = batches.add({"/home/a/eins.jpg", "/home/a/zwei.png"});
    std::uint32_t second = batches.add({"/tmp/drei.webp"});
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(batches.path(first, 0), "/home/a/eins.jpg");
    EXPECT_EQ(batches.path(first, 1), "/home/a/zwei.png");
    EXPECT_EQ(batches.path(second, 0), "/tmp/drei.webp");
    EXPECT_EQ(batches.path(first, 2), std::nullopt);
    EXPECT_EQ(batches.path(second, 1), std::nullopt);
    // The largest index must not wrap round to a valid one in the bounds check.
    EXPECT_EQ(batches.path(first, std::numeric_limits<std::uint64_t>::max()), std::nullopt);
    EXPECT_EQ(batches.path(second + 1, 0), std::nullopt);  // not announced yet
    EXPECT_EQ(batches.path(0, 0), std::nullopt);
}

TEST(DropBatches, KeepsOnlyTheLatestDrops) {
    DropBatches batches;
    std::vector<std::uint32_t> numbers;
    // Ten drops with room for eight: numbers[0] and numbers[1] are pushed out, numbers[2] to
    // numbers[9] remain.
    for (int i = 0; i < 10; ++i) numbers.push_back(batches.add({"/f" + std::to_string(i)}));
    EXPECT_EQ(batches.path(numbers[0], 0), std::nullopt);
    EXPECT_EQ(batches.path(numbers[1], 0), std::nullopt);
    for (int i = 2; i < 10; ++i) EXPECT_EQ(batches.path(numbers[i], 0), "/f" + std::to_string(i));
    // Forgotten with the page; a later drop still gets a new number.
    batches.clear();
    EXPECT_EQ(batches.path(numbers[9], 0), std::nullopt);
    std::uint32_t next = batches.add({"/g"});
    // clear() forgets the paths but not the counter. If counting began again, a number still held
    // from before could address a new drop.
    EXPECT_EQ(next, numbers[9] + 1);
    EXPECT_EQ(batches.path(next, 0), "/g");
}

TEST(DropBatches, KeepsEveryHandOverHoweverManyWaitAndDropsCountOnlyAmongThemselves) {
    DropBatches batches;
    std::vector<std::uint32_t> handed, dropped;
    for (int i = 0; i < 40; ++i) {
        handed.push_back(batches.add({"/foto" + std::to_string(i) + ".jpg"}, BatchSource::handover));
        // A batch added without a source counts as a drop. This happens for i = 0, 4, … 36, ten
        // times, so dropped[2] holds "/drop8" and the check below multiplies by 4.
        if (i % 4 == 0) dropped.push_back(batches.add({"/drop" + std::to_string(i)}));
    }
    for (int i = 0; i < 40; ++i) EXPECT_EQ(batches.path(handed[i], 0), "/foto" + std::to_string(i) + ".jpg");
    // Ten drops among them: the two oldest are gone, the latest eight stay.
    ASSERT_EQ(dropped.size(), 10u);
    EXPECT_EQ(batches.path(dropped[0], 0), std::nullopt);
    EXPECT_EQ(batches.path(dropped[1], 0), std::nullopt);
    for (int i = 2; i < 10; ++i) EXPECT_EQ(batches.path(dropped[i], 0), "/drop" + std::to_string(i * 4));
    batches.clear();
    EXPECT_EQ(batches.path(handed[39], 0), std::nullopt);
}

TEST(DropBatches, NumbersWrapPastZero) {
    // The constructor argument is the first number handed out. After 4294967295 the count goes on
    // with 1, since 0 never names a batch.
    DropBatches batches(std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(batches.add({"/a"}), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(batches.add({"/b"}), 1u);
    EXPECT_EQ(batches.path(1, 0), "/b");
    EXPECT_EQ(batches.path(0, 0), std::nullopt);
}

// The page gets base names, not folders. A trailing slash is ignored, so "/ordner/" gives
// "ordner", while "/" has no other name and stays as it is. The second payload shows that a batch
// number beyond the signed 32-bit range stays positive.
TEST(DropEventPayload, BatchAndBaseNamesInDropOrder) {
    EXPECT_EQ(drop_event_payload(7, {"/home/nutzer/Bilder/Baustelle 1.JPG", "/tmp/zwei.png", "/ordner/"}),
              nlohmann::json::parse(R"([7, ["Baustelle 1.JPG", "zwei.png", "ordner"]])"));
    EXPECT_EQ(drop_event_payload(4294967295u, {"/"}), nlohmann::json::parse(R"([4294967295, ["/"]])"));
}

}  // namespace
}  // namespace merkalo
