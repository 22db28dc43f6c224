#pragma once
// Stand-ins for the dialog and the worker pool in save tests.
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/command.h"
#include "core/folder_dialog.h"
#include "core/save_dialog.h"

namespace merkalo::test {

// Answers every folder question with `answer`; notes the titles asked.
class ScriptedFolderDialog : public FolderDialog {
public:
    FolderDialogAnswer answer{FolderDialogAnswer::Kind::Cancelled, {}};
    void answer_path(std::string path) { answer = {FolderDialogAnswer::Kind::Path, std::move(path)}; }
    FolderDialogAnswer ask(const std::string& title) override {
        std::lock_guard lock(mutex_);
        titles.push_back(title);
        return answer;
    }
    std::vector<std::string> titles;

private:
    std::mutex mutex_;
};

// Answers as the test says; may hold the answer back until released.
class ScriptedDialog : public SaveDialog {
public:
    SaveDialogAnswer answer{SaveDialogAnswer::Kind::Cancelled, {}};
    bool fault = false;  // throw instead of answering

    void answer_path(std::string path) { answer = {SaveDialogAnswer::Kind::Path, std::move(path)}; }

    // The next ask() reports that it is open, then waits for release().
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
        opened_ = {};
        released_ = {};
        opened_future_ = opened_.get_future();
        released_future_ = released_.get_future().share();
    }
    void wait_until_open() { opened_future_.wait(); }
    void release() { released_.set_value(); }

    SaveDialogAnswer ask(const SaveDialogRequest& request) override {
        std::shared_future<void> gate;
        {
            std::lock_guard lock(mutex_);
            requests.push_back(request);
            if (held_) {
                held_ = false;
                opened_.set_value();
                gate = released_future_;
            }
        }
        if (gate.valid()) gate.wait();
        if (fault) throw std::runtime_error("dialog fault");
        return answer;
    }

    std::vector<SaveDialogRequest> requests;

private:
    std::mutex mutex_;
    bool held_ = false;
    std::promise<void> opened_, released_;
    std::future<void> opened_future_;
    std::shared_future<void> released_future_;
};

// One thread per job, all joined at the end.
class ThreadPool : public WorkerPool {
public:
    ~ThreadPool() override {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (auto& t : threads) t.join();
    }
    void post(std::function<void()> work) override {
        std::lock_guard lock(mutex_);
        threads_.emplace_back(std::move(work));
    }

private:
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

// Starts a command through the table; the future holds its reply.
inline std::future<CommandReply> start(const CommandTable& table, CommandCall call) {
    auto promise = std::make_shared<std::promise<CommandReply>>();
    auto future = promise->get_future();
    const CommandSpec* spec = table.find(call.name);
    if (!spec) throw std::logic_error("no command " + call.name);
    spec->run(std::move(call), [promise](CommandReply reply) { promise->set_value(std::move(reply)); });
    return future;
}

inline CommandCall json_call(std::string name, std::string body, bool from_main_window = true) {
    CommandCall call;
    call.name = std::move(name);
    call.from_main_window = from_main_window;
    call.body_kind = BodyKind::Json;
    call.body.assign(body.begin(), body.end());
    return call;
}

inline CommandCall raw_call(std::string name, std::string body, bool from_main_window = true) {
    CommandCall call = json_call(std::move(name), std::move(body), from_main_window);
    call.body_kind = BodyKind::Raw;
    return call;
}

// A save block with its place in the file, as the page sends several at once.
inline CommandCall block_at(std::uint64_t offset, std::string bytes) {
    CommandCall c = raw_call("save_chunk", std::move(bytes));
    c.block_offset = std::to_string(offset);
    return c;
}

// The reply as one comparable text: "error: ...", "refused: ..." or the JSON value.
inline std::string describe(const CommandReply& r) {
    switch (r.kind) {
        case CommandReply::Kind::Json: return r.json.dump();
        case CommandReply::Kind::Bytes: return "bytes";
        case CommandReply::Kind::Error: return "error: " + r.text;
        case CommandReply::Kind::Refused: return "refused: " + r.text;
    }
    return "?";
}

}  // namespace merkalo::test
