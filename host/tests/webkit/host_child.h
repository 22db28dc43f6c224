#pragma once
// The host in a process of its own, for tests that kill it: the test executable started again
// with --host-child=<data folder> builds a Harness on that folder and runs, one per line, the
// page scripts the test sends (see Harness::eval), answering each with one JSON line.
#include <sys/types.h>

#include <string>

#include <nlohmann/json.hpp>

namespace merkalo::test {

// The child's side; returns the process status.
int run_host_child(const std::string& data_directory);

class HostChild {
public:
    explicit HostChild(const std::string& data_directory);  // waits until the page is there
    ~HostChild();                                            // kills the process if it still runs
    HostChild(const HostChild&) = delete;
    HostChild& operator=(const HostChild&) = delete;

    // The script's awaited result; throws std::runtime_error when it failed.
    nlohmann::json eval(const std::string& async_js_body, int timeout_ms = 60000);
    // The next save dialog of the child chooses this path.
    void answer_path(const std::string& path);
    // The window manager's close button on the main window; true once the window is gone.
    bool close_window();
    // Ends the child as the program ends: its input closes, the host shuts down by itself. The
    // process's exit status (128 + the signal when a signal ended it).
    int end();
    // SIGKILL, as a crash or a power cut would end it; nothing of the host runs afterwards.
    void kill();

private:
    nlohmann::json request(const std::string& line, int timeout_ms);
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string buffer_;
};

}  // namespace merkalo::test
