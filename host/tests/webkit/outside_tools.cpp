/*
 * Runs outside programs in two ways. run_tool() blocks until the program has ended and returns
 * what it wrote, while xdotool() starts its program in the background and pumps the main loop
 * until it ends, because windows of this process must respond meanwhile.
 */
#include "outside_tools.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "harness.h"

namespace merkalo::test {

ToolOutput run_tool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char* out = nullptr;
    char* err = nullptr;
    int wait = 0;
    GError* error = nullptr;
    ToolOutput o;
    if (g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &wait, &error)) {
        // The raw wait status is reduced to 0 or 1, so the tool's own exit code is not kept.
        o.status = g_spawn_check_wait_status(wait, nullptr) ? 0 : 1;
        o.out = out ? out : "";
        o.err = err ? err : "";
    } else {
        o.err = error ? error->message : "spawn failed";
        g_clear_error(&error);
    }
    g_free(out);
    g_free(err);
    return o;
}

void xdotool(Harness& h, const std::string& args) {
    std::string command = "xdotool " + args;
    gchar** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(command.c_str(), nullptr, &argv, nullptr));
    GPid pid = 0;
    // The child watch below needs a child that GLib has not reaped itself.
    ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                              nullptr, nullptr, &pid, nullptr));
    g_strfreev(argv);
    bool done = false;
    g_child_watch_add(pid, [](GPid pid, gint, gpointer data) {
        *static_cast<bool*>(data) = true;
        g_spawn_close_pid(pid);
    }, &done);
    ASSERT_TRUE(h.wait_until([&] { return done; }, 20000)) << command;
    h.pump(200);
}

}  // namespace merkalo::test
