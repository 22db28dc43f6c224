/*
 * Runs the program's main loop without a display, as a queue of jobs drained on the thread that
 * called run(). start() must have succeeded before run(), which keeps the table, the drops and the
 * handlers, reports the launch, plays the page script and then drains the queue until quit. Work
 * from other threads enters through run_on_main_thread(); call() takes replies the same way and
 * drains the queue itself while it waits.
 */
#include "headless_shell.h"

#include <stdexcept>

namespace merkalo::test {

std::optional<std::string> HeadlessShell::start() {
    if (start_failure) return start_failure;
    started = true;
    return std::nullopt;
}

int HeadlessShell::run(int argc, char** argv, const CommandTable& commands, DropBatches& drops, ChosenFiles&,
                       LaunchHandlers handlers) {
    if (!started) throw std::logic_error("run before start");
    main_thread_ = std::this_thread::get_id();
    commands_ = &commands;
    drops_ = &drops;
    handlers_ = std::move(handlers);
    // Skips the program's name; with argc 0 there is none and the range is empty.
    std::vector<std::string> paths(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (paths.empty()) {
        handlers_.activate();
    } else {
        handlers_.open(std::move(paths));
    }
    if (page_) page_(*this);
    while (!quit_) run_queued(true);
    // One last pass without waiting; jobs posted by these jobs stay in the queue.
    run_queued(false);
    return 0;
}

void HeadlessShell::show_main_window() {
    if (windows_created == 0) ++windows_created;
    else ++windows_raised;
}

void HeadlessShell::hand_over(std::vector<std::string> paths) {
    // The page listens from the start here: the files are announced at once.
    if (paths.empty()) return;
    std::uint32_t batch = drops_->add(paths);
    announced.push_back(drop_event_payload(batch, paths));
}

void HeadlessShell::run_on_main_thread(std::function<void()> work) {
    {
        std::lock_guard lock(queue_mutex_);
        queue_.push_back(std::move(work));
    }
    queued_.notify_one();
}

void HeadlessShell::run_queued(bool wait) {
    std::deque<std::function<void()>> work;
    {
        std::unique_lock lock(queue_mutex_);
        if (wait) queued_.wait(lock, [this] { return !queue_.empty(); });
        // Taken out under the lock but run after its release, so that a job can post further work
        // without a deadlock.
        work.swap(queue_);
    }
    for (auto& job : work) job();
}

CommandReply HeadlessShell::call(CommandCall call) {
    if (std::this_thread::get_id() != main_thread_) throw std::logic_error("call off the main thread");
    const CommandSpec* spec = commands_->find(call.name);
    if (!spec) return CommandReply::refused("unknown command " + call.name);
    std::optional<CommandReply> answer;
    // The reply may come from any thread; it is taken on the main thread, as the bridge takes it.
    spec->run(std::move(call), [this, &answer](CommandReply reply) {
        // The reference to answer holds because call() does not return before it is set.
        run_on_main_thread([&answer, reply = std::move(reply)]() mutable { answer = std::move(reply); });
    });
    while (!answer) run_queued(true);
    return std::move(*answer);
}

void HeadlessShell::start_again(std::vector<std::string> paths) {
    if (paths.empty()) handlers_.activate();
    else handlers_.open(std::move(paths));
}

}  // namespace merkalo::test
