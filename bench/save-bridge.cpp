// Benchmark: 1 GiB saved by the interface's native target through the real bridge into a file,
// beside dd writing the same amount to the same folder with a final fsync, in the same run.
// Also the peak memory of the host process and of the web process.
// Usage (under xvfb-run): save_bridge_bench [folder] (default: the system's temporary folder).
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../host/tests/webkit/harness.h"

namespace {

constexpr long long MiB = 1024 * 1024;
constexpr long long kTotal = 1024 * MiB;

// A figure of /proc/<pid>/status ("VmHWM", "VmRSS") in MiB, or -1.
double status_mib(const std::string& pid, const std::string& field) {
    std::ifstream status("/proc/" + pid + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return -1;
}

double peak_mib(const std::string& pid) { return status_mib(pid, "VmHWM"); }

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

    // Alternating rounds, so that both see the same state of the disk and the page cache.
    std::vector<double> dd, bridge;
    double host_first = 0;
    for (int round = 0; round < 3; ++round) {
        dd.push_back(run_dd(folder + "/dd.bin"));
        auto start = std::chrono::steady_clock::now();
        std::string status = h.eval(kSave, nullptr, 600000).get<std::string>();
        bridge.push_back(seconds_since(start));
        auto size = std::filesystem::file_size(folder + "/bench.pdf");
        if (status != "Datei gespeichert." || size != static_cast<std::uintmax_t>(kTotal))
            throw std::runtime_error("save failed: " + status);
        std::filesystem::remove(folder + "/bench.pdf");
        if (round == 0) host_first = peak_mib("self");
    }
    double host_after = peak_mib("self"), web_after = web_process_peak();

    // The transport alone: the same blocks, dropped by the host instead of written.
    merkalo::CommandSpec chunk = *h.commands().find("save_chunk");
    h.commands().add("save_chunk", {chunk.max_body, [](merkalo::CommandCall, merkalo::ReplyFn reply) {
                                        reply(merkalo::CommandReply::value(nullptr));
                                    }});
    auto start = std::chrono::steady_clock::now();
    h.eval(R"JS(
      const block = new Uint8Array(16 * 1024 * 1024).fill(32);
      for (let i = 0; i < 64; i++) await merkaloHost.invoke('save_chunk', block);
    )JS", nullptr, 600000);
    double transport = seconds_since(start);
    h.commands().add("save_chunk", chunk);
    // Block storage kept for the next block is given back a few seconds after the last one.
    double host_busy = status_mib("self", "VmRSS");
    h.pump(5000);
    double host_idle = status_mib("self", "VmRSS");
    std::filesystem::remove_all(folder);

    const double mib = static_cast<double>(kTotal) / MiB;
    auto list = [&](const std::vector<double>& v) {
        std::string out;
        for (double x : v) out += " " + std::to_string(static_cast<int>(mib / x + 0.5));
        return out;
    };
    double best_dd = *std::min_element(dd.begin(), dd.end());
    double best_bridge = *std::min_element(bridge.begin(), bridge.end());
    std::printf("save through the bridge: 1 GiB into %s, 3 alternating rounds\n", folder.c_str());
    std::printf("  bridge     %7.1f MiB/s best  (rounds:%s MiB/s)\n", mib / best_bridge, list(bridge).c_str());
    std::printf("  dd         %7.1f MiB/s best  (rounds:%s MiB/s; bs=16M conv=fsync)\n", mib / best_dd, list(dd).c_str());
    std::printf("  ratio      %7.0f %% of dd\n", 100.0 * best_dd / best_bridge);
    std::printf("  transport  %7.1f MiB/s  (16 MiB blocks dropped by the host, no file)\n", mib / transport);
    std::printf("  host peak memory (VmHWM)  %.0f MiB before, %.0f MiB after 1 GiB, %.0f MiB after 3 GiB\n",
                host_before, host_first, host_after);
    std::printf("  host resident (VmRSS)     %.0f MiB after the last block, %.0f MiB 5 s later\n", host_busy, host_idle);
    std::printf("  web process peak memory   %.0f MiB before, %.0f MiB after\n", web_before, web_after);
    std::fflush(stdout);
    std::_Exit(0);  // as the application: no teardown under work that waits for the main loop
}
