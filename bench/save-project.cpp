// Benchmark: "Speichern" of a large project through the interface's own writer and the real
// bridge, beside cp + fsync of the written file and the way it was saved before, in the same
// run; with the peak memory of the web process and of the host during each save, and where the
// time goes: reading the photos alone, and their bytes through the bridge alone.
// Usage (under xvfb-run): save_project_bench [photos (100)] [MB per photo (3.5)] [folder]
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../host/tests/webkit/harness.h"

namespace {

constexpr double MiB = 1024.0 * 1024.0;

// A figure of /proc/<pid>/status in MiB, or -1.
double status_mib(const std::string& pid, const std::string& field) {
    std::ifstream status("/proc/" + pid + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return -1;
}

// The web processes are the children named WebKitWebProcess.
std::vector<std::string> web_processes() {
    std::vector<std::string> found;
    for (auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string comm, state, skip;
        long long ppid = 0;
        if (!(stat >> skip >> comm >> state >> ppid) || ppid != ::getpid()) continue;
        if (comm.find("WebKitWebProc") != std::string::npos) found.push_back(pid);
    }
    return found;
}

// Starts the peak resident set afresh (VmHWM counts from here).
void reset_peak(const std::string& pid) { std::ofstream("/proc/" + pid + "/clear_refs") << "5"; }

double largest(const std::vector<std::string>& pids, const std::string& field) {
    double most = -1;
    for (const auto& pid : pids) most = std::max(most, status_mib(pid, field));
    return most;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Distinct photos of the given size, made in the page as the intake makes its blobs, kept in a
// global; the save runs the interface's manifest and writer into its native target.
std::string make_photos(int count, long long bytes) {
    return "const n = " + std::to_string(count) + ", size = " + std::to_string(bytes) + R"JS(;
      const seed = new Uint32Array(Math.ceil(size / 4));
      let x = 2463534242;
      for (let i = 0; i < seed.length; i++) { x ^= x << 13; x ^= x >>> 17; x ^= x << 5; seed[i] = x >>> 0; }
      const bytes = new Uint8Array(seed.buffer, 0, size);
      bytes.set([0xff, 0xd8, 0xff, 0xe0]);
      globalThis.benchPhotos = [];
      for (let i = 0; i < n; i++) {
        new DataView(bytes.buffer).setUint32(8, i, true);
        globalThis.benchPhotos.push({ blob: new Blob([bytes], { type: 'image/jpeg' }), caption: 'Foto ' + (i + 1),
          date: '2026-12-01', marks: [], name: 'IMG_' + i + '.jpg', turn: i % 4 === 3 ? 1 : 0 });
      }
      return n;
    )JS";
}

const char* kSave = R"JS(
  const app = await import('./app.js');
  const prepared = app.prepareManifest({
    header: { project: 'Großprojekt', location: 'Halle 3', date: '2026-12-01', author: 'Bench' },
    logo: null, options: { perPage: 4, quality: 'standard', cover: false, index: false },
    photos: globalThis.benchPhotos,
  });
  return await app.writeTo('merkalobilder', (write) => app.writeProject(prepared, write));
)JS";

// The former path, for comparison in the same run: each photo read only
// when its turn comes and copied into a 16 MiB buffer that goes to the host when full.
const char* kSaveBefore = R"JS(
  const app = await import('./app.js');
  const prepared = app.prepareManifest({
    header: { project: 'Großprojekt', location: 'Halle 3', date: '2026-12-01', author: 'Bench' },
    logo: null, options: { perPage: 4, quality: 'standard', cover: false, index: false },
    photos: globalThis.benchPhotos,
  });
  const CHUNK = 16 * 1024 * 1024;
  const buffer = new Uint8Array(CHUNK);
  let used = 0;
  const flush = async () => { if (used) await merkaloHost.invoke('save_chunk', buffer.subarray(0, used)); used = 0; };
  const write = async (bytes) => {
    if (used + bytes.length > CHUNK) await flush();
    buffer.set(bytes, used);
    used += bytes.length;
  };
  await merkaloHost.invoke('save_begin', { kind: 'merkalobilder' });
  await write(prepared.head);
  await write(prepared.body);
  for (const blob of prepared.photos) await write(new Uint8Array(await blob.arrayBuffer()));
  await write(app.PROJECT_END.slice());
  await flush();
  await merkaloHost.invoke('save_finish', {});
  return 'Datei gespeichert.';
)JS";

// Where the time goes, each part alone: the photos read as the writer reads them (neighbours up
// to 32 MiB at once), and the same blocks through the bridge to a host that drops them.
const char* kReadOnly = R"JS(
  const photos = globalThis.benchPhotos.map((p) => p.blob);
  const start = performance.now();
  for (let i = 0; i < photos.length;) {
    const run = [];
    let bytes = 0;
    while (i < photos.length && (run.length === 0 || bytes + photos[i].size <= 32 * 1024 * 1024)) {
      bytes += photos[i].size;
      run.push(photos[i++]);
    }
    const all = await new Blob(run).arrayBuffer();
    if (all.byteLength !== bytes) throw new Error('short read');
    all.transfer?.(0);
  }
  return (performance.now() - start) / 1000;
)JS";

// The same bytes as one block per photo, one call at a time (as saved before), and in blocks of
// 16 MiB with four on their way at once (as the native target sends a run of photos now).
const char* kTransportOnly = R"JS(
  const sizes = globalThis.benchPhotos.map((p) => p.blob.size);
  const total = sizes.reduce((a, b) => a + b, 0);
  const block = new Uint8Array(16 * 1024 * 1024).fill(32);
  let start = performance.now();
  for (const size of sizes) await merkaloHost.invoke('save_chunk', block.subarray(0, size));
  const single = (performance.now() - start) / 1000;
  start = performance.now();
  const flying = [];
  for (let at = 0; at < total; at += block.length) {
    if (flying.length >= 4) await flying.shift();
    flying.push(merkaloHost.invoke('save_chunk', block.subarray(0, Math.min(block.length, total - at))));
  }
  await Promise.all(flying);
  return [single, (performance.now() - start) / 1000];
)JS";

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    int count = argc > 1 ? std::atoi(argv[1]) : 100;
    double mb = argc > 2 ? std::atof(argv[2]) : 3.5;
    std::string folder = argc > 3 ? argv[3] : std::filesystem::temp_directory_path().string();
    folder = (std::filesystem::path(folder) / ("merkalo-save-project-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    const long long photo_bytes = static_cast<long long>(mb * 1e6);
    const std::string target = folder + "/bench.merkalobilder", copy = folder + "/copy.merkalobilder";

    merkalo::test::Harness h;
    h.dialog().answer_path(target);
    h.eval("await import('./app.js'); return true;");
    h.eval(make_photos(count, photo_bytes), nullptr, 600000);
    h.pump(500);
    auto web = web_processes();
    double web_idle = largest(web, "VmRSS"), host_idle = status_mib("self", "VmRSS");

    // Alternating rounds, so that both see the same state of the disk and the page cache.
    std::vector<double> saves, copies, web_peaks, host_peaks;
    std::uintmax_t size = 0;
    for (int round = 0; round < 3; ++round) {
        for (const auto& pid : web) reset_peak(pid);
        reset_peak("self");
        auto start = std::chrono::steady_clock::now();
        std::string status = h.eval(kSave, nullptr, 900000).get<std::string>();
        saves.push_back(seconds_since(start));
        web_peaks.push_back(largest(web, "VmHWM"));
        host_peaks.push_back(status_mib("self", "VmHWM"));
        size = std::filesystem::file_size(target);
        if (status != "Datei gespeichert." || size < static_cast<std::uintmax_t>(count * photo_bytes))
            throw std::runtime_error("save failed: " + status);

        start = std::chrono::steady_clock::now();
        std::string command = "cp '" + target + "' '" + copy + "' && sync '" + copy + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cp failed");
        copies.push_back(seconds_since(start));
        std::filesystem::remove(copy);
        std::filesystem::remove(target);
        h.pump(200);
    }
    // The former path last, once: its garbage would stay in the web process for the rounds after it.
    for (const auto& pid : web) reset_peak(pid);
    reset_peak("self");
    auto start = std::chrono::steady_clock::now();
    std::string before_status = h.eval(kSaveBefore, nullptr, 900000).get<std::string>();
    double before = seconds_since(start);
    double before_web = largest(web, "VmHWM"), before_host = status_mib("self", "VmHWM");
    if (before_status != "Datei gespeichert." || std::filesystem::file_size(target) != size)
        throw std::runtime_error("save by the former path failed: " + before_status);
    std::filesystem::remove_all(folder);

    double read_only = h.eval(kReadOnly, nullptr, 900000).get<double>();
    merkalo::CommandSpec chunk = *h.commands().find("save_chunk");
    h.commands().add("save_chunk", {chunk.max_body, [](merkalo::CommandCall, merkalo::ReplyFn reply) {
                                        reply(merkalo::CommandReply::value(nullptr));
                                    }});
    auto transport_only = h.eval(kTransportOnly, nullptr, 900000);
    h.commands().add("save_chunk", chunk);

    const double total = static_cast<double>(size) / MiB;
    double best_save = *std::min_element(saves.begin(), saves.end());
    double best_copy = *std::min_element(copies.begin(), copies.end());
    auto rounds = [](const std::vector<double>& v, const char* unit) {
        std::string out;
        for (double x : v) {
            char cell[32];
            std::snprintf(cell, sizeof cell, " %.2f%s", x, unit);
            out += cell;
        }
        return out;
    };
    std::printf("saving a project: %d photos of %.1f MB (%.0f MiB file) into %s, 3 alternating rounds\n", count, mb,
                total, folder.c_str());
    std::printf("  save       %6.2f s best, %7.1f MiB/s  (rounds:%s)\n", best_save, total / best_save,
                rounds(saves, " s").c_str());
    std::printf("  before     %6.2f s,      %7.1f MiB/s  (photos read in turn, copied into the buffer; once, last)\n",
                before, total / before);
    std::printf("  cp + fsync %6.2f s best, %7.1f MiB/s  (rounds:%s)\n", best_copy, total / best_copy,
                rounds(copies, " s").c_str());
    std::printf("  ratio      %6.0f %% of cp + fsync throughput (goal: at least 50 %%)\n", 100.0 * best_copy / best_save);
    const double single = transport_only[0].get<double>(), overlapped = transport_only[1].get<double>();
    std::printf("  parts      reading the photos as the writer does: %.2f s (%.0f MiB/s)\n", read_only, total / read_only);
    std::printf("             the bytes through the bridge, dropped by the host: one call per photo %.2f s (%.0f MiB/s),"
                " 16 MiB blocks 4 at a time %.2f s (%.0f MiB/s)\n",
                single, total / single, overlapped, total / overlapped);
    std::printf("  web process resident %.0f MiB before; peak during each save:%s (project %.0f MiB)\n", web_idle,
                rounds(web_peaks, " MiB").c_str(), total);
    std::printf("  web process peak during the save before: %.0f MiB; host: %.0f MiB\n", before_web, before_host);
    std::printf("  host resident %.0f MiB before; peak during each save:%s\n", host_idle,
                rounds(host_peaks, " MiB").c_str());
    std::fflush(stdout);
    std::_Exit(0);  // as the application: no teardown under work that waits for the main loop
}
