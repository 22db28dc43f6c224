// The large-project benchmark in the real host (run by large-project.mjs under xvfb-run): what a
// user does, timed, with the peak memory of the host and of every WebKit process per step.
//
//   large_project_bench --photos DIR --report DIR --work DIR --change SCRIPT [--start-rounds N]
//
// Takes in every photo of DIR through "Fotos hinzufügen" and the Open dialog, saves the project
// with "Speichern", opens it again with "Neu" and "Öffnen" and once more over itself, makes the report of the photos of
// --report with "PDF erstellen" (the opened project when it is the same folder), then times
// single changes to the list with SCRIPT (bench/lib/one-change.js). Start-up: this program started
// again with --start app (the application's window and interface up to its first painted frame)
// and --start blank (a WebKitGTK window on an empty page, the same way), alternately.
// Each step prints one line "RESULT <json>".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness.h"
#include "open_dialog.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// ---- memory of this process and all below it ----

std::vector<std::string> process_tree() {
    std::multimap<long, std::string> children;
    for (auto& entry : fs::directory_iterator("/proc")) {
        std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        children.emplace(ppid, pid);
    }
    std::vector<std::string> tree = {std::to_string(::getpid())};
    for (size_t i = 0; i < tree.size(); ++i) {
        auto [from, to] = children.equal_range(std::stol(tree[i]));
        for (auto it = from; it != to; ++it) tree.push_back(it->second);
    }
    return tree;
}

std::string process_name(const std::string& pid) {
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

double status_mib(const std::string& pid, const std::string& field) {
    std::ifstream status("/proc/" + pid + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}

// Peak resident sets count afresh from here (the kernel's "5" to clear_refs).
void reset_peaks() {
    for (const auto& pid : process_tree()) {
        std::ofstream clear("/proc/" + pid + "/clear_refs");
        clear << "5";
    }
}

// Peak resident set per process since reset_peaks(), summed by name; "all" the sum of them.
json peaks() {
    json out = json::object();
    double all = 0;
    for (const auto& pid : process_tree()) {
        std::string name = pid == std::to_string(::getpid()) ? "host" : process_name(pid);
        if (name == "bwrap" || name == "xdg-dbus-proxy") continue;
        double peak = status_mib(pid, "VmHWM");
        out[name] = out.value(name, 0.0) + peak;
        all += peak;
    }
    out["all"] = all;
    return out;
}

// Resident set per process now, summed by name as peaks() does.
json resident() {
    json out = json::object();
    double all = 0;
    for (const auto& pid : process_tree()) {
        std::string name = pid == std::to_string(::getpid()) ? "host" : process_name(pid);
        if (name == "bwrap" || name == "xdg-dbus-proxy") continue;
        double now = status_mib(pid, "VmRSS");
        out[name] = out.value(name, 0.0) + now;
        all += now;
    }
    out["all"] = all;
    return out;
}

void report(const std::string& step, json fields) {
    fields["step"] = step;
    std::printf("RESULT %s\n", fields.dump().c_str());
    std::fflush(stdout);
}

// ---- the interface, as the user sees it ----

// Waits (up to an hour) until CONDITION holds and no task runs or asks; yields the notification
// shown then.
json notice_once(merkalo::test::Harness& h, const std::string& condition) {
    return h.eval(R"JS(
      const app = await import('./app.js');
      const busy = () => app.running || document.getElementById('busy').open || document.getElementById('confirm').open;
      while (!()JS" + condition + R"JS() || busy()) await new Promise((r) => setTimeout(r, 20));
      const bar = document.getElementById('notification');
      return bar.hidden ? '' : document.getElementById('notification-text').textContent;
    )JS",
                  nullptr, 3600 * 1000);
}

void click(merkalo::test::Harness& h, const std::string& id) {
    h.eval("document.getElementById('" + id + "').click();");
}

// N photos in the list, or a notice that says why not.
std::string arrived(size_t n) {
    return "(await import('./app.js')).state.photos.length === " + std::to_string(n) +
           " || !document.getElementById('notification').hidden";
}

json photos_now(merkalo::test::Harness& h) { return h.eval("return (await import('./app.js')).state.photos.length;"); }

std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> files;
    for (auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Chooses FILES in the Open dialog that button ID opens; returns the seconds the dialog took.
double choose(merkalo::test::Harness& h, const std::string& id, std::vector<std::string> files) {
    merkalo::test::OpenDialog dialog(std::move(files));
    auto start = Clock::now();
    click(h, id);
    if (!h.wait_until([&] { return dialog.done(); }, 600000)) throw std::runtime_error(id + ": no Open dialog");
    return seconds_since(start);
}

// Closes the notice shown (its close button), so that the next one is seen as new.
void clear_notice(merkalo::test::Harness& h) {
    h.eval("if (!document.getElementById('notification').hidden) document.getElementById('notification-close').click();");
}

json take_in(merkalo::test::Harness& h, const std::string& dir) {
    auto files = files_in(dir);
    clear_notice(h);
    reset_peaks();
    auto start = Clock::now();
    double dialog = choose(h, "add", files);
    std::string notice = notice_once(h, arrived(files.size()));
    double seconds = seconds_since(start);
    return {{"seconds", seconds}, {"dialog", dialog}, {"photos", photos_now(h)}, {"notice", notice}, {"memory", peaks()}};
}

json save_as(merkalo::test::Harness& h, const std::string& button, const std::string& target) {
    fs::remove(target);
    clear_notice(h);
    h.dialog().answer_path(target);
    reset_peaks();
    auto start = Clock::now();
    click(h, button);
    std::string notice = notice_once(h, "!document.getElementById('notification').hidden");
    double seconds = seconds_since(start);
    return {{"seconds", seconds}, {"notice", notice}, {"bytes", fs::exists(target) ? fs::file_size(target) : 0},
            {"memory", peaks()}};
}


std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- start-up, in a process of its own ----

int start_child(const std::string& what) {
    const char* t0 = std::getenv("LARGE_PROJECT_T0");
    Clock::time_point spawned{Clock::duration(t0 ? std::stoll(t0) : 0)};
    int argc = 0;
    if (!gtk_init_check(&argc, nullptr)) return 2;
    const char* frame = R"JS(
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return document.readyState;
    )JS";
    if (what == "app") {
        merkalo::test::Harness h;
        h.eval(frame);
        std::printf("%.6f\n", seconds_since(spawned));
    } else {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 1180, 780);
        GtkWidget* view = webkit_web_view_new();
        gtk_container_add(GTK_CONTAINER(window), view);
        gtk_widget_show_all(window);
        bool loaded = false;
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer done) {
                             if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                         }),
                         &loaded);
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><meta charset=utf-8><title>leer</title>",
                                  "about:blank");
        while (!loaded) g_main_context_iteration(nullptr, TRUE);
        bool painted = false;
        webkit_web_view_call_async_javascript_function(
            WEBKIT_WEB_VIEW(view), frame, -1, nullptr, nullptr, nullptr, nullptr,
            +[](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &painted);
        while (!painted) g_main_context_iteration(nullptr, TRUE);
        std::printf("%.6f\n", seconds_since(spawned));
    }
    std::fflush(stdout);
    std::_Exit(0);
}

double start_once(const std::string& self, const std::string& what) {
    std::string stamp = std::to_string(Clock::now().time_since_epoch().count());
    setenv("LARGE_PROJECT_T0", stamp.c_str(), 1);
    std::string command = "'" + self + "' --start " + what;
    FILE* p = popen(command.c_str(), "r");
    char line[64] = {};
    bool got = p && std::fgets(line, sizeof line, p);
    if (!p || pclose(p) != 0 || !got) throw std::runtime_error("start " + what + " failed");
    return std::stod(line);
}

json start_rounds(const std::string& self, int rounds) {
    json app = json::array(), blank = json::array();
    start_once(self, "blank");  // the first start fills the page cache for both
    for (int i = 0; i < rounds; ++i) {
        blank.push_back(start_once(self, "blank"));
        app.push_back(start_once(self, "app"));
    }
    return {{"app", app}, {"blank", blank}};
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> arg;
    for (int i = 1; i + 1 < argc; i += 2) arg[argv[i]] = argv[i + 1];
    if (arg.count("--start")) return start_child(arg["--start"]);
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    const std::string photos = arg.at("--photos"), reported = arg.at("--report"), work = arg.at("--work");
    const std::string change = read_text(arg.at("--change"));
    fs::create_directories(work);
    try {
        report("start", start_rounds(fs::canonical("/proc/self/exe"), std::stoi(arg.count("--start-rounds") ? arg["--start-rounds"] : "5")));

        const std::string project = work + "/Projekt.merkalobilder";
        const size_t count = files_in(photos).size();
        auto grid = [&](merkalo::test::Harness& h) { report("change", {{"tiles", count}, {"result", h.eval(change, nullptr, 600000)}}); };
        {
            merkalo::test::Harness h;
            report("intake", take_in(h, photos));
            report("save", save_as(h, "save", project));
            click(h, "new");
            notice_once(h, "(await import('./app.js')).state.photos.length === 0");
            clear_notice(h);
            reset_peaks();
            auto start = Clock::now();
            double dialog = choose(h, "open", {project});
            std::string notice = notice_once(h, arrived(count));
            double seconds = seconds_since(start);
            report("open", {{"seconds", seconds}, {"dialog", dialog}, {"photos", photos_now(h)}, {"notice", notice},
                            {"memory", peaks()}});
            // "Öffnen" of the same file over the project just opened, which is unchanged since: what
            // the two projects' photos cost at once, and what stays held after the open ended.
            h.eval("window.benchBefore = (await import('./app.js')).state.photos[0];");
            clear_notice(h);
            reset_peaks();
            start = Clock::now();
            dialog = choose(h, "open", {project});
            notice = notice_once(h, "(await import('./app.js')).state.photos[0] !== window.benchBefore && (" + arrived(count) + ")");
            seconds = seconds_since(start);
            json memory = peaks(), ended = resident();
            h.eval("window.benchBefore = null; await new Promise((r) => setTimeout(r, 1500));");
            report("open-over", {{"seconds", seconds}, {"dialog", dialog}, {"photos", photos_now(h)}, {"notice", notice},
                                 {"memory", memory}, {"resident", ended}, {"resident-later", resident()}});
            if (fs::equivalent(photos, reported)) {
                report("report", save_as(h, "pdf", work + "/Bericht.pdf"));
            }
            grid(h);
        }
        if (!fs::equivalent(photos, reported)) {
            merkalo::test::Harness h;
            report("intake-report", take_in(h, reported));
            report("report", save_as(h, "pdf", work + "/Bericht.pdf"));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "large_project_bench: %s\n", e.what());
        std::fflush(nullptr);
        std::_Exit(1);
    }
    std::fflush(nullptr);
    std::_Exit(0);  // as the application: no teardown under work that waits for the main loop
}
