// The pool for blocking work: a job that throws must not end the program, and is freed like
// any other, so that the reply it holds still answers its call.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

#include "shell/glib_worker_pool.h"

namespace merkalo {
namespace {

TEST(WorkerPool, AJobThatThrowsIsFreedAndTheNextStillRuns) {
    auto held = std::make_shared<int>(0);  // stands for the reply a job holds
    std::weak_ptr<int> watch = held;
    std::atomic<bool> next_ran{false};
    {
        GlibWorkerPool pool(1);
        pool.post([held = std::move(held)] { throw std::runtime_error("fault in a command"); });
        pool.post([&] { next_ran = true; });
    }  // waits for both jobs
    EXPECT_TRUE(next_ran);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace merkalo
