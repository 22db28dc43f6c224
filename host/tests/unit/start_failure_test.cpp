/*
 * Runs the built application without a display and checks its exit status and its message on
 * standard error.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// Without a display the application cannot be built: one line on standard error, status 101.
TEST(Start, WithoutDisplayPrintsTheStartMessageAndExits101) {
    // The order of the redirections matters: standard error is first tied to the pipe, then
    // standard output is discarded. The other way round both would be discarded.
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY GDK_BACKEND=x11 '") + MERKALO_EXECUTABLE +
                          "' 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string err;
    char buffer[512];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) err.append(buffer, n);
    int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 101);
    const std::string prefix = "MerkaloBilder konnte nicht gestartet werden: ";
    EXPECT_EQ(err.substr(0, prefix.size()), prefix) << err;
    // The 1 stands for the closing newline, so at least one character of cause must follow the
    // prefix.
    EXPECT_GT(err.size(), prefix.size() + 1) << "the cause is missing: " << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "more than one line: " << err;
}

}  // namespace
