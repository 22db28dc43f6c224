#pragma once
// The pool for blocking work: a GLib thread pool.
#include <glib.h>

#include "core/command.h"

namespace merkalo {

class GlibWorkerPool final : public WorkerPool {
public:
    explicit GlibWorkerPool(int max_threads = 8);
    ~GlibWorkerPool() override;  // waits for queued and running work
    void post(std::function<void()> work) override;

private:
    GThreadPool* pool_;
};

}  // namespace merkalo
