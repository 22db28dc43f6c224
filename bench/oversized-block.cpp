// Benchmark: the host's peak memory when the page sends one 512 MiB block to save_chunk, which
// the host refuses. One case per process, as the peak (VmHWM) only grows:
//   oversized_block_bench invoke   through merkaloHost.invoke, as the interface calls
//   oversized_block_bench fetch    a page script's own request to the bridge address
// Usage (under xvfb-run): oversized_block_bench invoke|fetch [MiB] (default 512).
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "../host/tests/webkit/harness.h"

namespace {

double status_mib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    std::string how = argc > 1 ? argv[1] : "invoke";
    long mib = argc > 2 ? std::atol(argv[2]) : 512;
    std::string folder = (std::filesystem::temp_directory_path() / ("merkalo-oversize-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);

    merkalo::test::Harness h;
    h.dialog().answer_path(folder + "/big.pdf");
    h.eval("await merkaloHost.invoke('save_begin', {kind: 'pdf'});"
           "await merkaloHost.invoke('save_chunk', new TextEncoder().encode('%PDF-1.6\\n'));");
    h.pump(500);
    double before = status_mib("VmHWM");

    std::string send = how == "fetch" ? R"JS(
        const r = await fetch('ipc://localhost/save_chunk', { method: 'POST', body: block,
                              headers: { 'Content-Type': 'application/octet-stream' } });
        return await r.text();)JS"
                                      : R"JS(
        try { await merkaloHost.invoke('save_chunk', block); return 'accepted'; } catch (e) { return String(e); })JS";
    auto start = std::chrono::steady_clock::now();
    std::string reply = h.eval("const block = new Uint8Array(" + std::to_string(mib) + " * 1024 * 1024).fill(7);" + send,
                               nullptr, 600000).get<std::string>();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double after = status_mib("VmHWM");
    std::string after_refusal = h.eval("try { await merkaloHost.invoke('save_chunk', new Uint8Array(1)); return 'accepted'; }"
                                       " catch (e) { return String(e); }").get<std::string>();
    std::filesystem::remove_all(folder);

    std::printf("one %ld MiB block to save_chunk (%s)\n", mib, how.c_str());
    std::printf("  reply            %s (%.2f s)\n", reply.c_str(), seconds);
    std::printf("  next block       %s\n", after_refusal.c_str());
    std::printf("  host peak memory (VmHWM)  %.0f MiB before, %.0f MiB after\n", before, after);
    std::fflush(stdout);
    std::_Exit(0);
}
