// The native drop relay in the real web view: files dragged from another program onto the main
// window are announced to the interface, which fetches them from the host and adds them.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "harness.h"
#include "outside_tools.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;
using test::xdotool;

bool run(const std::vector<std::string>& args) { return test::run_tool(args).ok(); }

// Another program offering `uri_list` for dragging: this test executable in its drag-source
// role, its window at the top left of the screen.
struct DragSource {
    GPid pid = 0;
    gint out = -1;
    explicit DragSource(const std::string& uri_list) {
        gchar* self = g_file_read_link("/proc/self/exe", nullptr);
        std::string flag = "--drag-source=" + uri_list;
        gchar* argv[] = {self, flag.data(), nullptr};
        bool ok = g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &pid, nullptr,
                                           &out, nullptr, nullptr);
        g_free(self);
        char ready[8] = {};
        if (!ok || read(out, ready, sizeof ready - 1) <= 0) pid = 0;
    }
    ~DragSource() {
        if (pid) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            g_spawn_close_pid(pid);
        }
        if (out >= 0) close(out);
    }
};

void drag_onto_window(Harness& h) {
    xdotool(h, "mousemove 60 60 mousedown 1 sleep 0.2 mousemove 80 80 sleep 0.2 mousemove 400 300 sleep 0.3 "
               "mousemove 700 450 sleep 0.3 mousemove 720 460 sleep 0.5 mouseup 1");
}

std::string uri_of(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string result(uri);
    g_free(uri);
    return result;
}

TEST(DropRelay, FilesFromAnotherProgramBecomePhotos) {
    gchar* made = g_dir_make_tmp("merkalo-relay-XXXXXX", nullptr);
    std::string dir(made);
    g_free(made);
    const std::string jpeg = dir + "/Baustelle eins.jpg", png = dir + "/zwei.png";
    ASSERT_TRUE(run({"/usr/bin/convert", "-size", "64x48", "gradient:#d04020-#2040d0", "JPEG:" + jpeg}));
    ASSERT_TRUE(run({"/usr/bin/convert", "-size", "40x30", "xc:#30a050", "PNG:" + png}));
    struct stat jpeg_stat {};
    ASSERT_EQ(stat(jpeg.c_str(), &jpeg_stat), 0);

    Harness h;
    // The interface subscribes at its start.
    ASSERT_TRUE(h.wait_until([&] { return h.shell().subscribed(h.main_view(), "foto-drop"); }));
    h.eval(R"JS(
      window.__relayed = [];
      window.__engineDrops = 0;
      addEventListener('drop', () => { window.__engineDrops += 1; }, true);
      await merkaloHost.listen('foto-drop', (e) => { window.__relayed.push(e.payload); });
    )JS");

    // Two files, and an address that is no local file (left out).
    DragSource source(uri_of(jpeg) + "\r\nhttps://example.invalid/drei.jpg\r\n" + uri_of(png));
    ASSERT_NE(source.pid, 0);
    h.pump(500);
    drag_onto_window(h);

    const std::string settled = R"JS(
      const app = await import('./app.js');
      return document.querySelectorAll('#photo-list .tile').length === 2 && !app.running;
    )JS";
    bool added = h.wait_until([&] { return h.eval(settled) == true; }, 20000);
    json seen = h.eval(R"JS(
      const app = await import('./app.js');
      const bar = document.getElementById('notification');
      return { relayed: window.__relayed, engineDrops: window.__engineDrops,
               types: app.state.photos.map((p) => p.blob.type), sizes: app.state.photos.map((p) => p.blob.size),
               notice: bar && !bar.hidden ? document.getElementById('notification-text').textContent : null,
               overlay: !document.getElementById('drop').hidden };
    )JS");
    ASSERT_TRUE(added) << seen.dump();
    ASSERT_EQ(seen["relayed"].size(), 1u) << seen.dump();
    const json& payload = seen["relayed"][0];
    EXPECT_EQ(payload[1], json::array({"Baustelle eins.jpg", "zwei.png"}));
    EXPECT_EQ(seen["engineDrops"], 0);  // the engine did not also take the drop
    EXPECT_EQ(seen["types"], json::array({"image/jpeg", "image/png"}));
    EXPECT_EQ(seen["sizes"][0], jpeg_stat.st_size);
    EXPECT_EQ(seen["notice"], nullptr);
    EXPECT_EQ(seen["overlay"], false);
    EXPECT_STREQ(webkit_web_view_get_uri(h.main_view()), "merkalo://app/index.html");

    // A tile dragged within the window is the page's own drag: the relay passes it on to the
    // engine, and the first photo moves behind the second.
    json centres = h.eval(R"JS(
      return [...document.querySelectorAll('#photo-list .tile')].map((t) => {
        const r = t.getBoundingClientRect();
        return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 3)];
      });
    )JS");
    gint left = 0, top = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(h.main_view())), &left, &top);
    auto at = [&](int tile, int dx = 0) {
        return std::to_string(left + centres[tile][0].get<int>() + dx) + " " +
               std::to_string(top + centres[tile][1].get<int>());
    };
    xdotool(h, "mousemove " + at(0) + " mousedown 1 sleep 0.3 mousemove " + at(0, 20) + " sleep 0.3 mousemove " +
                   at(1, -40) + " sleep 0.3 mousemove " + at(1) + " sleep 0.5 mouseup 1");
    const std::string order = "const app = await import('./app.js'); return app.state.photos.map((p) => p.blob.type);";
    EXPECT_TRUE(h.wait_until([&] { return h.eval(order) == json::array({"image/png", "image/jpeg"}); }, 5000))
        << h.eval(order).dump();
    EXPECT_EQ(h.eval("return window.__relayed.length;"), 1);

    // Only the positions of that drop can be read, and nothing of a drop never made.
    std::string batch = payload[0].dump();
    EXPECT_EQ(h.settle("merkaloHost.invoke('drop_read', {batch: " + batch + ", index: 2})"),
              json::parse(R"({"ok": false, "string": true, "error": "Nicht verfügbar."})"));
    EXPECT_EQ(h.settle("merkaloHost.invoke('drop_read', {batch: " + batch + " + 1, index: 0})"),
              json::parse(R"({"ok": false, "string": true, "error": "Nicht verfügbar."})"));
    // A new page forgets the drops its predecessor was told of.
    h.reload();
    EXPECT_EQ(h.settle("merkaloHost.invoke('drop_read', {batch: " + batch + ", index: 0})"),
              json::parse(R"({"ok": false, "string": true, "error": "Nicht verfügbar."})"));

    g_unlink(jpeg.c_str());
    g_unlink(png.c_str());
    g_rmdir(dir.c_str());
}

}  // namespace
}  // namespace merkalo
