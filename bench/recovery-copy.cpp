// Benchmark: the recovery copy of a 500-photo project in the real host. Prints the bytes written
// once for the photos, then per caption change the bytes written (the description only) and the
// time a write takes on the interface's thread. With --drawing=cpu or --drawing=gpu the engine's
// drawing path is set for the run, and the intake of the 500 photos is timed and watched for an
// ended web process.
// Usage (under xvfb-run): recovery_copy_bench [--drawing=cpu|gpu] [photos]
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../host/tests/unit/save_test_support.h"
#include "../host/tests/webkit/harness.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Adds up the direct entries of the folder without descending, so it expects plain files there. A
// folder that does not exist yet counts as 0 instead of throwing.
long long folder_bytes(const std::string& folder) {
    long long sum = 0;
    if (fs::exists(folder))
        for (auto& e : fs::directory_iterator(folder)) sum += static_cast<long long>(e.file_size());
    return sum;
}

// Web processes that ended during the run. At namespace scope because the signal handler in main
// is a lambda turned into a C function pointer, which cannot capture a local.
int ended = 0;

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    std::string drawing;
    int photos = 500;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // substr(10) drops the ten characters of "--drawing=", so "--drawing=cpu" leaves "cpu".
        // Any other argument is read as the number of photos, and stoi throws if it is not one.
        if (arg.rfind("--drawing=", 0) == 0) drawing = arg.substr(10);
        else photos = std::stoi(arg);
    }
    // Declared before the harness and therefore destroyed after it: the folder has to outlast the
    // host that writes into it.
    merkalo::test::ScratchFolder data;
    merkalo::test::HarnessOptions options;
    options.data_directory = data.path();
    merkalo::test::Harness h(options);
    const std::string recovery = data.path() + "/data/recovery/copy";
    g_signal_connect(h.main_view(), "web-process-terminated", G_CALLBACK(+[](WebKitWebView*, int, gpointer) { ++ended; }),
                     nullptr);
    // Without the option the engine's default policy stays. Any value but "cpu" selects ALWAYS.
    // The reload comes before the clock starts, so it is not part of the intake time.
    if (!drawing.empty()) {
        webkit_settings_set_hardware_acceleration_policy(
            webkit_web_view_get_settings(h.main_view()),
            drawing == "cpu" ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
        h.reload();
    }

    // Photos of about 1600 x 1200 pixels, taken in 50 at a time as the picker would.
    auto start = std::chrono::steady_clock::now();
    // done grows only after a batch has succeeded. 120 photos go in as 50, 50 and 20; an ended web
    // process stops the loop.
    for (int done = 0; done < photos && ended == 0;) {
        int n = std::min(50, photos - done);
        try {
            // k counts on across batches, so every file gets its own name and picture: the second
            // batch starts at k = 50, named p50.jpg, with gradient hues 130 (850 % 360) and 310
            // (3550 % 360). Drawing and encoding happen inside this call and so count towards the
            // intake time.
            h.eval(R"JS(
              const app = await import('./app.js');
              const files = [];
              for (let i = 0; i < )JS" + std::to_string(n) + R"JS(; i += 1) {
                const c = new OffscreenCanvas(1600, 1200);
                const g = c.getContext('2d');
                const k = )JS" + std::to_string(done) + R"JS( + i;
                const grad = g.createLinearGradient(0, 0, 1600, 1200);
                grad.addColorStop(0, `hsl(${k * 17 % 360} 60% 40%)`);
                grad.addColorStop(1, `hsl(${k * 71 % 360} 60% 70%)`);
                g.fillStyle = grad;
                g.fillRect(0, 0, 1600, 1200);
                for (let j = 0; j < 40; j += 1) {
                  g.fillStyle = `hsl(${(k * 13 + j * 29) % 360} 80% 50%)`;
                  g.fillRect((j * 97 + k * 31) % 1500, (j * 53 + k * 7) % 1100, 100, 100);
                }
                files.push(new File([await c.convertToBlob({ type: 'image/jpeg', quality: 0.85 })], `p${k}.jpg`, { type: 'image/jpeg' }));
              }
              await app.run('Fotos hinzufügen …', () => app.addPhotos(files));
              return app.state.photos.length;)JS",
                   nullptr, 600000);
        } catch (const std::exception& e) {
            std::printf("intake stopped: %s\n", e.what());
            break;
        }
        done += n;
    }
    double intake = seconds_since(start);
    if (!drawing.empty())
        std::printf("drawing %s: %d photos taken in in %.1f s, web process ended %d times\n", drawing.c_str(), photos,
                    intake, ended);
    // The rest needs the page with its photos, so the run stops here; the status is still 0.
    if (ended) return 0;

    // The copy holds every photo once.
    std::string description = recovery + "/description.json";
    // Polls the description file, for up to ten minutes, until the given condition accepts it.
    // Parsing is told not to throw: a file caught half-written gives a discarded value, which is
    // no object, and the next poll tries again.
    auto holds = [&](const std::function<bool(const json&)>& done) {
        return h.wait_until([&] {
            if (!fs::exists(description)) return false;
            json d = json::parse(merkalo::test::read_file(description), nullptr, false);
            return d.is_object() && done(d);
        }, 600000);
    };
    // The photo folder is measured only after the description lists all photos; measured earlier,
    // the sum would miss those still to come.
    holds([&](const json& d) { return d["photos"].size() == static_cast<std::size_t>(photos); });
    long long photo_bytes = folder_bytes(recovery + "/photos");
    json stats = h.eval("return (await import('./app.js')).recoveryKeeper().stats();");
    std::printf("%d photos: %.1f MiB of photos written once (%.1f MiB handed over)\n", photos,
                photo_bytes / 1048576.0, stats["photoBytes"].get<double>() / 1048576.0);

    // Caption edits, each followed by its write (at most one per two seconds).
    double build_sum = 0, build_max = 0;
    long long bytes_sum = 0;
    const int edits = 10;
    for (int i = 0; i < edits; ++i) {
        std::string caption = "Riss im Putz, Nordseite, Aufnahme " + std::to_string(i);
        // Steps of 37 spread the edits: with 500 photos they hit 0, 37, 74 up to 333. The
        // remainder needs at least one photo. dump() turns the caption into a quoted, escaped
        // literal for the script, and the input event is sent by hand because setting value from a
        // script fires none.
        h.eval("const app = await import('./app.js'); const t = app.state.photos[" + std::to_string(i * 37 % photos) +
               "].tile.querySelector('.caption'); t.value = " + json(caption).dump() +
               "; t.dispatchEvent(new Event('input', { bubbles: true }));");
        // Each caption carries its own number, so this wait recognises the write of this very
        // edit. It also keeps two edits from sharing one write, which would spoil the figures per
        // change.
        holds([&](const json& d) { return d["photos"][i * 37 % photos]["caption"] == caption; });
        json s = h.eval("return (await import('./app.js')).recoveryKeeper().stats();");
        double ms = s["buildMs"].get<double>();
        long long bytes = s["descriptionBytes"].get<long long>();
        build_sum += ms;
        build_max = std::max(build_max, ms);
        bytes_sum += bytes;
    }
    // Compared by total size with the sum taken before the edits.
    long long photo_bytes_after = folder_bytes(recovery + "/photos");
    // Averages over the edits: 20480 bytes in 10 edits print as 2.0 KiB per change.
    std::printf("per caption change: %.1f KiB written (the description; photos %s), %.1f ms on the interface's "
                "thread per write (max %.1f ms)\n",
                bytes_sum / 1024.0 / edits, photo_bytes_after == photo_bytes ? "untouched" : "REWRITTEN",
                build_sum / edits, build_max);
    return 0;
}
