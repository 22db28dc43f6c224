#include "shell/glib_worker_pool.h"

#include <memory>

#include "shell/glib_handles.h"

namespace merkalo {
namespace {

void run_work(gpointer data, gpointer) {
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
    // Nothing may unwind into GLib: that ends the program. The job is freed all the same, and
    // with it the reply it holds, which then answers its call as one that did not answer.
    try {
        (*work)();
    } catch (...) {
    }
}

}  // namespace

GlibWorkerPool::GlibWorkerPool(int max_threads) {
    GErrorSlot error;
    pool_ = g_thread_pool_new(run_work, nullptr, max_threads, FALSE, error.out());
    if (!pool_) g_error("thread pool: %s", error.message_or("?"));
}

GlibWorkerPool::~GlibWorkerPool() { g_thread_pool_free(pool_, FALSE, TRUE); }

void GlibWorkerPool::post(std::function<void()> work) {
    // The work is queued even when no further thread could be started; a running one takes it.
    GErrorSlot error;
    g_thread_pool_push(pool_, new std::function<void()>(std::move(work)), error.out());
}

}  // namespace merkalo
