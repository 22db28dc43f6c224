// MerkaloBilder: the native host, on the platform's shell. Knows no toolkit.
#include <cstdio>
#include <cstdlib>

#include "core/program.h"
#include "shell/gtk_platform_shell.h"

int main(int argc, char** argv) {
    using namespace merkalo;
    std::unique_ptr<PlatformShell> platform = make_gtk_platform_shell();
    Program program(*platform);
    int status = program.run(argc, argv);
    // Work still queued on the pool may wait for the main loop that has just ended; the process
    // ends here instead of tearing objects down under it.
    std::fflush(nullptr);
    std::_Exit(status);
}
