// Runs one page script (the body of an async function, read from a file) in the real WebKitGTK
// web view of the host and prints its JSON result. Used by engine-paths.mjs.
// Usage (under xvfb-run): engine_paths_bench script.js
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "../host/tests/webkit/harness.h"

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: engine_paths_bench script.js\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    merkalo::test::Harness h;
    std::printf("%s\n", h.eval(script, nullptr, 600000).dump().c_str());
    std::fflush(stdout);
    std::_Exit(0);  // as the application: no teardown under work that waits for the main loop
}
