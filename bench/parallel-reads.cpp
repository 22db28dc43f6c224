// Benchmark: the host's peak memory while page script asks for many 16 MiB pieces of an
// announced file at once. One case per process, as the peak (VmHWM) only grows:
//   parallel_reads_bench [reads] [one-by-one]   (default 64 at once; with a second word, the
//   page waits for each piece before it asks for the next, for comparison)
// Prints the peak of this process (the host: the bridge and its commands) and of the web
// engine's helper processes below it, and the time until every piece has arrived.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <dirent.h>
#include <unistd.h>

#include "../host/tests/webkit/harness.h"

namespace {

double peak_mib(const std::string& pid) {
    std::ifstream status("/proc/" + pid + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The peaks of the processes whose parent is this one, by name.
std::string helper_peaks() {
    std::string out;
    DIR* proc = ::opendir("/proc");
    for (dirent* e; proc && (e = ::readdir(proc));) {
        std::string pid = e->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        std::getline(stat, line);
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::string name = line.substr(line.find('(') + 1, close - line.find('(') - 1);
        long parent = std::atol(line.c_str() + close + 4);
        if (parent != ::getpid()) continue;
        char text[96];
        std::snprintf(text, sizeof text, "  %-24s %6.0f MiB\n", name.c_str(), peak_mib(pid));
        out += text;
    }
    if (proc) ::closedir(proc);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    const int reads = argc > 1 ? std::atoi(argv[1]) : 64;
    const bool one_by_one = argc > 2;
    const std::size_t piece = 16 * 1024 * 1024;
    const std::string file =
        (std::filesystem::temp_directory_path() / ("merkalo-reads-" + std::to_string(::getpid()))).string();
    {
        std::string content(2 * piece, '\0');
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13);
        std::ofstream(file, std::ios::binary) << content;
    }

    merkalo::test::Harness h;
    const std::string batch = std::to_string(h.drops().add({file}));
    h.pump(500);
    const double before = peak_mib("self");

    auto start = std::chrono::steady_clock::now();
    // Each piece is dropped once it has arrived; only its length is kept.
    nlohmann::json got = h.eval(std::string("const ONE = ") + (one_by_one ? "true" : "false") + "; const reads = [Promise.resolve(0)];"
                                "for (let k = 0; k < " + std::to_string(reads) + "; k++)"
                                "  { if (ONE) await reads[reads.length - 1]; reads.push(merkaloHost.invoke('drop_read', { batch: " + batch + ", index: 0, what: 'piece',"
                                "      offset: (k % 16) * 1048576, length: 16777216 }).then((b) => b.length, String)); }"
                                "const lengths = await Promise.all(reads);"
                                "return lengths.filter((n) => n === 16777216).length;",
                                nullptr, 600000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double after = peak_mib("self");
    std::filesystem::remove(file);

    std::printf("%d reads of 16 MiB %s (file_read)\n", reads, one_by_one ? "one by one" : "at once");
    std::printf("  whole pieces      %d of %d (%.2f s)\n", got.get<int>(), reads, seconds);
    std::printf("  host peak memory (VmHWM)  %.0f MiB before, %.0f MiB after\n", before, after);
    std::printf("  web engine's helpers (VmHWM):\n%s", helper_peaks().c_str());
    std::fflush(stdout);
    std::_Exit(0);
}
