#pragma once
// Starting the toolkit: the one step at which the application can fail to be built.
#include <functional>
#include <optional>
#include <string>

namespace merkalo {

// Sets the application's identity and opens the display; on failure, the cause.
std::optional<std::string> start_toolkit();

// Calls `quit` (ending the event loop) on SIGINT, SIGTERM and SIGHUP, so that the exit
// clean-ups still run.
void quit_on_termination_signals(std::function<void()> quit);

}  // namespace merkalo
