/*
 * Checks that clean-ups run in the order they were added and that a second run repeats none.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/exit_handler.h"

namespace merkalo {
namespace {

TEST(ExitHandler, RunsEachCleanupOnceInOrder) {
    ExitHandler exit;
    std::string log;
    exit.add([&] { log += "a"; });
    exit.add([&] { log += "b"; });
    exit.run();
    exit.run();
    EXPECT_EQ(log, "ab");
}

}  // namespace
}  // namespace merkalo
