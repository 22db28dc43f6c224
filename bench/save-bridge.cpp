// Benchmark: 1 GiB saved by the interface's native target through the real bridge into a file,
// beside dd writing the same amount to the same folder with a final fsync, in the same run.
// Also the peak memory of the host process and of the web process.
// Usage (under xvfb-run): save_bridge_bench [folder] (default: the system's temporary folder).
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <unistd.h>

#include "../host/tests/webkit/harness.h"

namespace {

constexpr long long MiB = 1024 * 1024;
constexpr long long kTotal = 1024 * MiB;

// VmHWM of a process in MiB, or -1.
double peak_mib(const std::string& pid) {
    std::ifstream status("/proc/" + pid + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

// The web processes are the only children named WebKitWebProcess.
double web_process_peak() {
    double peak = -1;
    for (auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string comm, state, skip;
        long long ppid = 0;
        if (!(stat >> skip >> comm >> state >> ppid) || ppid != ::getpid()) continue;
        if (comm.find("WebKitWebProc") != std::string::npos) peak = std::max(peak, peak_mib(pid));
    }
    return peak;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double run_dd(const std::string& file) {
    std::string command = "dd if=/dev/zero of='" + file + "' bs=16M count=" + std::to_string(kTotal / (16 * MiB)) +
                          " conv=fsync status=none";
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) throw std::runtime_error("dd failed");
    double s = seconds_since(start);
    std::filesystem::remove(file);
    return s;
}

// The producer hands over 1 MiB pieces, as the report writer hands over its objects.
const char* kSave = R"JS(
  const { writeTo } = await import('./app.js');
  const piece = new Uint8Array(1024 * 1024).fill(32);
  const head = new TextEncoder().encode('%PDF-1.6\n');
  const end = new TextEncoder().encode('\n%%EOF\n');
  return await writeTo('pdf', async (write) => {
    await write(head);
    for (let i = 0; i < 1024; i++) await write(i === 1023 ? piece.subarray(0, piece.length - head.length - end.length) : piece);
    await write(end);
  });
)JS";

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    folder = (std::filesystem::path(folder) / ("merkalo-save-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);

    merkalo::test::Harness h;
    h.dialog().answer_path(folder + "/bench.pdf");
    h.eval("await import('./app.js'); return true;");
    double host_before = peak_mib("self"), web_before = web_process_peak();

    double best_dd = 1e9, best_bridge = 1e9;
    for (int round = 0; round < 2; ++round) {
        best_dd = std::min(best_dd, run_dd(folder + "/dd.bin"));
        auto start = std::chrono::steady_clock::now();
        std::string status = h.eval(kSave, nullptr, 600000).get<std::string>();
        double s = seconds_since(start);
        auto size = std::filesystem::file_size(folder + "/bench.pdf");
        if (status != "Datei gespeichert." || size != static_cast<std::uintmax_t>(kTotal))
            throw std::runtime_error("save failed: " + status);
        std::filesystem::remove(folder + "/bench.pdf");
        best_bridge = std::min(best_bridge, s);
    }
    std::filesystem::remove_all(folder);

    const double mib = static_cast<double>(kTotal) / MiB;
    std::printf("save through the bridge: 1 GiB into %s\n", folder.c_str());
    std::printf("  bridge  %8.1f MiB/s  (best of 2, %.2f s)\n", mib / best_bridge, best_bridge);
    std::printf("  dd      %8.1f MiB/s  (bs=16M conv=fsync, best of 2, %.2f s)\n", mib / best_dd, best_dd);
    std::printf("  ratio   %8.0f %%  of dd\n", 100.0 * best_dd / best_bridge);
    std::printf("  host peak memory (VmHWM)  %.0f MiB before, %.0f MiB after\n", host_before, peak_mib("self"));
    std::printf("  web process peak memory   %.0f MiB before, %.0f MiB after\n", web_before, web_process_peak());
    std::fflush(stdout);
    std::_Exit(0);  // as the application: no teardown under work that waits for the main loop
}
