/*
 * Runs a Harness in a second process and drives it over two pipes, so that a test can kill the
 * host abruptly or let it shut down in order. HostChild starts the test binary again with a flag;
 * run_host_child() is the loop at the other end. The child first writes "ready", then answers each
 * line of JSON with one line of JSON. The parent waits for each answer before it sends the next
 * request.
 */
#include "host_child.h"

#include <chrono>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness.h"

namespace merkalo::test {

namespace {

// A pipe may accept only part of the text, so this goes on from where the last write stopped and
// retries after a signal.
void write_all(int fd, const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("host child: write failed");
        at += static_cast<std::size_t>(n);
    }
}

}  // namespace

int run_host_child(const std::string& data_directory) {
    HarnessOptions options;
    options.data_directory = data_directory;
    Harness h(options);
    ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
    // Sent only now, when the harness has loaded its main page, so the parent's first request
    // finds it ready.
    write_all(1, "ready\n");
    std::string buffer;
    bool ended = false;
    while (true) {
        std::size_t newline;
        // The condition does the reading itself: standard input is non-blocking, so the main loop
        // keeps turning between requests and the page stays alive.
        h.wait_until([&] {
            char chunk[65536];
            ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n > 0) buffer.append(chunk, static_cast<std::size_t>(n));
            if (n == 0) ended = true;
            return ended || buffer.find('\n') != std::string::npos;
        }, 24 * 3600 * 1000);
        // Complete lines still in the buffer are answered even after the input has ended; an
        // unfinished last line is dropped.
        if ((newline = buffer.find('\n')) == std::string::npos) break;
        nlohmann::json request = nlohmann::json::parse(buffer.substr(0, newline));
        buffer.erase(0, newline + 1);
        nlohmann::json reply;
        try {
            if (request.contains("answer_path")) {
                h.dialog().answer_path(request["answer_path"].get<std::string>());
                reply = {{"ok", true}, {"value", nullptr}};
            } else if (request.contains("close")) {
                // As the window manager's close button; the answer says whether the window went.
                h.request_close();
                reply = {{"ok", true}, {"value", h.wait_until([&] { return !h.main_window(); }, 30000)}};
            } else {
                reply = {{"ok", true}, {"value", h.eval(request["script"].get<std::string>(), nullptr,
                                                        request["timeout"].get<int>())}};
            }
        } catch (const std::exception& e) {
            // Only the message crosses the pipe, so the parent cannot tell a script error from a
            // timeout by type.
            reply = {{"ok", false}, {"error", e.what()}};
        }
        // dump() escapes newlines inside strings, so a reply stays on one line.
        write_all(1, reply.dump() + "\n");
    }
    // Returning destroys the harness, which closes the windows and runs the exit handler.
    return 0;
}

HostChild::HostChild(const std::string& data_directory) {
    int in[2], out[2];
    // Close-on-exec keeps the child from holding the write end of its own input, which would hide
    // the end of input from it. The dup2 copies on 0 and 1 lack the flag and survive the exec.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        std::string flag = "--host-child=" + data_directory;
        ::execl("/proc/self/exe", "host_webkit_tests", flag.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_child_ = in[1];
    from_child_ = out[0];
    // An empty line sends nothing and returns the next line unparsed, here the greeting.
    if (request("", 60000) != "ready") throw std::runtime_error("host child did not start");
}

HostChild::~HostChild() {
    // Without an earlier end(), the child is killed rather than shut down in order.
    kill();
    if (to_child_ >= 0) ::close(to_child_);
    if (from_child_ >= 0) ::close(from_child_);
}

// SIGKILL leaves the child no chance to run destructors or its exit handler. Waiting reaps it, and
// the reset pid_ makes further calls do nothing.
void HostChild::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

nlohmann::json HostChild::request(const std::string& line, int timeout_ms) {
    if (!line.empty()) write_all(to_child_, line + "\n");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::size_t newline;
    while ((newline = buffer_.find('\n')) == std::string::npos) {
        // Recomputed on each pass, so partial output does not extend the deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error("host child: no answer");
        pollfd p{from_child_, POLLIN, 0};
        // Timeouts and interrupted calls both go back to the deadline check.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[65536];
        ssize_t n = ::read(from_child_, chunk, sizeof chunk);
        if (n <= 0) throw std::runtime_error("host child ended");
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    std::string reply = buffer_.substr(0, newline);
    buffer_.erase(0, newline + 1);
    if (line.empty()) return reply;
    return nlohmann::json::parse(reply);
}

nlohmann::json HostChild::eval(const std::string& async_js_body, int timeout_ms) {
    // The parent waits 5 s longer than the child, 65 s for a 60 s script, so the child's own
    // timeout message can arrive first.
    nlohmann::json reply =
        request(nlohmann::json{{"script", async_js_body}, {"timeout", timeout_ms}}.dump(), timeout_ms + 5000);
    if (!reply["ok"].get<bool>()) throw std::runtime_error(reply["error"].get<std::string>());
    return reply["value"];
}

void HostChild::answer_path(const std::string& path) { request(nlohmann::json{{"answer_path", path}}.dump(), 10000); }

bool HostChild::close_window() {
    // Longer than the 30 s the child waits for its window to go.
    nlohmann::json reply = request(nlohmann::json{{"close", true}}.dump(), 40000);
    return reply["ok"].get<bool>() && reply["value"] == true;
}

int HostChild::end() {
    if (pid_ <= 0) return -1;
    ::close(to_child_);
    // Closing the pipe is the child's signal to finish; the reset keeps the destructor from
    // closing it twice. The wait that follows has no time limit.
    to_child_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // As shells report it: a normal exit gives its code, death by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace merkalo::test
