#pragma once
// A command's work on the pool for blocking work, answered exactly once: with the work's result,
// or with the command's interruption text when the work threw or never ran (the pool dropped it).
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/command.h"

namespace merkalo {

class OnceReply {
public:
    OnceReply(ReplyFn reply, std::string_view interrupted) : reply_(std::move(reply)), interrupted_(interrupted) {}
    ~OnceReply() {
        if (reply_) reply_(CommandReply::error(interrupted_));
    }
    void send(CommandReply r) {
        if (reply_) std::exchange(reply_, nullptr)(std::move(r));
    }
    void interrupt() { send(CommandReply::error(interrupted_)); }

private:
    ReplyFn reply_;
    std::string interrupted_;
};

template <class Work>
void post_work(WorkerPool& pool, ReplyFn reply, std::string_view interrupted, Work work) {
    auto once = std::make_shared<OnceReply>(std::move(reply), interrupted);
    pool.post([once, work = std::move(work)]() mutable {
        try {
            once->send(work());
        } catch (...) {
            once->interrupt();
        }
    });
}

}  // namespace merkalo
