// The main window as the shell builds it, and what its web view may and may not do.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <string>

#include "harness.h"
#include "outside_tools.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;
using test::xdotool;

TEST(MainWindow, TitleSizeMinimumAndSettings) {
    Harness h;
    GtkWindow* window = h.main_window();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(gtk_window_get_title(window), "MerkaloBilder");
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    EXPECT_EQ(width, 1180);
    EXPECT_EQ(height, 780);
    EXPECT_TRUE(gtk_window_get_resizable(window));
    EXPECT_TRUE(gtk_window_get_decorated(window));
    int min_width = 0, min_height = 0;
    gtk_widget_get_size_request(GTK_WIDGET(h.main_view()), &min_width, &min_height);
    EXPECT_EQ(min_width, 900);
    EXPECT_EQ(min_height, 600);
    // The page sees the same logical size.
    EXPECT_EQ(h.eval("return [innerWidth, innerHeight];"), json::array({1180, 780}));
    EXPECT_EQ(h.eval("return navigator.language;"), "de-DE");
    EXPECT_NE(gtk_window_get_icon(window), nullptr);
    WebKitSettings* settings = webkit_web_view_get_settings(h.main_view());
    EXPECT_FALSE(webkit_settings_get_enable_developer_extras(settings));
    EXPECT_FALSE(webkit_settings_get_enable_write_console_messages_to_stdout(settings));
}

TEST(MainWindow, NoZoomByKeyboardOrWheel) {
    Harness h;
    gtk_window_present(h.main_window());
    h.pump(200);
    xdotool(h, "mousemove 800 500 key ctrl+plus ctrl+equal ctrl+plus ctrl+minus ctrl+minus ctrl+minus ctrl+0 "
               "keydown ctrl click 4 click 4 click 5 keyup ctrl");
    EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(h.main_view()), 1.0);
    EXPECT_EQ(h.eval("return [innerWidth, devicePixelRatio];"), json::array({1180, 1}));
}

// Whatever the page leaves undone, the window keeps showing the interface.
TEST(MainWindow, ThePageCannotNavigateAwayOrOpenWindows) {
    Harness h;
    for (const char* script : {"location.href = 'file:///etc/hostname';", "location.href = 'https://example.invalid/';",
                               "window.open('merkalo://app/index.html');", "location.href = 'data:text/html,x';"}) {
        h.eval(std::string("window.__marker = 'still here';") + script);
        h.pump(300);
        EXPECT_STREQ(webkit_web_view_get_uri(h.main_view()), "merkalo://app/index.html") << script;
        EXPECT_EQ(h.eval("return window.__marker;"), "still here") << script;
    }
    int windows = 0;
    // Popups are not windows of their own (GTK keeps a 1 x 1 one off screen for drag data).
    for (GList* l = gtk_window_list_toplevels(); l; l = g_list_delete_link(l, l))
        if (gtk_widget_get_visible(GTK_WIDGET(l->data)) &&
            gtk_window_get_window_type(GTK_WINDOW(l->data)) == GTK_WINDOW_TOPLEVEL)
            ++windows;
    EXPECT_EQ(windows, 1);
}

// An address that is no local file, dragged from another program onto the window, reaches the
// page as an ordinary drop; the host takes nothing, emits nothing, and the page stays. (Local
// files are the drop relay's, see drop_relay_test.cpp.)
TEST(MainWindow, DroppedAddressesReachThePage) {
    Harness h;
    gchar* uri = g_strdup("https://example.invalid/foto.jpg");

    h.eval(R"JS(
      window.__drops = [];
      window.__drag = 0;
      addEventListener('dragover', (e) => { window.__drag += 1; e.preventDefault(); }, true);
      addEventListener('drop', async (e) => {
        e.preventDefault();
        const files = [...e.dataTransfer.files];
        window.__info = { types: [...e.dataTransfer.types], uris: e.dataTransfer.getData('text/uri-list'),
                          items: [...e.dataTransfer.items].map((i) => i.kind + ':' + i.type) };
        window.__drops.push(await Promise.all(files.map(async (f) =>
          ({ name: f.name, size: f.size, head: [...new Uint8Array(await f.slice(0, 2).arrayBuffer())] }))));
      }, true);
      window.__hostEvents = 0;
      await merkaloHost.listen('foto-drop', () => { window.__hostEvents += 1; });
    )JS");

    // The drag comes from another program: this test executable in its drag-source role.
    gchar* self = g_file_read_link("/proc/self/exe", nullptr);
    std::string flag = std::string("--drag-source=") + uri;
    gchar* source_argv[] = {self, flag.data(), nullptr};
    GPid source = 0;
    gint source_out = -1;
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, source_argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &source,
                                         nullptr, &source_out, nullptr, nullptr));
    char ready[8] = {};
    ASSERT_GT(read(source_out, ready, sizeof ready - 1), 0);
    h.pump(500);

    xdotool(h, "mousemove 60 60 mousedown 1 sleep 0.2 mousemove 80 80 sleep 0.2 mousemove 400 300 sleep 0.3 "
               "mousemove 700 450 sleep 0.3 mousemove 720 460 sleep 0.5 mouseup 1");
    bool dropped = h.wait_until([&] { return h.eval("return window.__drops.length;") == 1; }, 5000);
    ASSERT_TRUE(dropped) << "dragover events: " << h.eval("return window.__drag;");
    json info = h.eval("return window.__info;");
    json files = h.eval("return window.__drops[0];");
    bool as_uri_list = std::find(info["types"].begin(), info["types"].end(), "text/uri-list") != info["types"].end();
    EXPECT_TRUE(files.empty() && as_uri_list) << info.dump() << " " << files.dump();
    EXPECT_EQ(h.eval("return window.__hostEvents;"), 0);
    EXPECT_STREQ(webkit_web_view_get_uri(h.main_view()), "merkalo://app/index.html");

    kill(source, SIGTERM);
    waitpid(source, nullptr, 0);
    g_spawn_close_pid(source);
    close(source_out);
    g_free(self);
    g_free(uri);
}

TEST(MainWindow, LocalStorageSurvivesARestart) {
    gchar* dir = g_dir_make_tmp("merkalo-data-XXXXXX", nullptr);
    {
        test::HarnessOptions options;
        options.data_directory = dir;
        Harness h(options);
        h.eval("localStorage.setItem('MerkaloBilder:probe', 'bleibt');");
    }
    {
        test::HarnessOptions options;
        options.data_directory = dir;
        Harness h(options);
        EXPECT_EQ(h.eval("return localStorage.getItem('MerkaloBilder:probe');"), "bleibt");
    }
    gchar* command = g_strdup_printf("rm -rf '%s'", dir);
    EXPECT_EQ(system(command), 0);
    g_free(command);
    g_free(dir);
}

// This engine cannot size a field to its text, so a caption's height is given outright (typing
// then lays out the field alone); it must be the very height the field's two rows give it, with
// a caption longer than they hold as with an empty one.
TEST(MainWindow, ACaptionHasTheHeightOfItsTwoRows) {
    Harness h;
    json heights = h.eval(R"JS(
      const app = await import('./app.js');
      const c = new OffscreenCanvas(40, 30);
      c.getContext('2d').fillRect(0, 0, 40, 30);
      const file = new File([await c.convertToBlob({ type: 'image/png' })], 'a.png', { type: 'image/png' });
      await app.run('Fotos hinzufügen …', () => app.addPhotos([file]));
      const field = document.querySelector('#photo-list .caption');
      const out = [];
      for (const text of ['', 'Riss in der Fuge '.repeat(8)]) {
        field.value = text;
        const given = field.getBoundingClientRect().height;
        field.style.height = 'auto';
        out.push([given, field.getBoundingClientRect().height]);
        field.style.height = '';
      }
      return out;
    )JS");
    ASSERT_EQ(heights.size(), 2u);
    for (const auto& pair : heights) {
        EXPECT_GT(pair[0].get<double>(), 50.0);
        EXPECT_DOUBLE_EQ(pair[0].get<double>(), pair[1].get<double>());
    }
}

}  // namespace
}  // namespace merkalo
