// The close request: held back for the page's handler, refused or completed by it.
#include <gtest/gtest.h>

#include "harness.h"

namespace merkalo {
namespace {

using test::Harness;

// Installs the test's own handler (it replaces whatever the interface registered).
void install_handler(Harness& h, const char* handler_body) {
    ASSERT_EQ(h.eval(std::string("window.__asked = 0; await merkaloHost.onCloseRequested(async (event) => {"
                                 " window.__asked += 1; ") +
                     handler_body + " }); return true;"),
              true);
}

bool asked(Harness& h, int times) {
    return h.wait_until([&] { return h.eval("return window.__asked;") == times; });
}

TEST(Close, RefusedByTheHandlerTheWindowStays) {
    Harness h;
    install_handler(h, "await new Promise((r) => setTimeout(r, 50)); event.preventDefault();");
    h.request_close();
    ASSERT_TRUE(asked(h, 1));
    h.pump(300);
    ASSERT_NE(h.main_window(), nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(h.main_window())));
    // It can be asked again, and the page is unchanged.
    h.request_close();
    ASSERT_TRUE(asked(h, 2));
    h.pump(200);
    EXPECT_NE(h.main_window(), nullptr);
}

TEST(Close, AFailingHandlerKeepsTheWindow) {
    Harness h;
    install_handler(h, "throw new Error('kaputt');");
    h.request_close();
    ASSERT_TRUE(asked(h, 1));
    h.pump(300);
    EXPECT_NE(h.main_window(), nullptr);
}

TEST(Close, LetThroughTheWindowIsDestroyed) {
    Harness h;
    bool gone = false;
    h.shell().on_main_window_gone([&] { gone = true; });
    install_handler(h, "await new Promise((r) => setTimeout(r, 50));");
    h.request_close();
    ASSERT_TRUE(h.wait_until([&] { return h.main_window() == nullptr; }));
    EXPECT_TRUE(gone);
}

TEST(Close, DestroyFromThePageEndsTheWindow) {
    Harness h;
    // The answer to the call can be lost with the view it came from; the window's end is what counts.
    try {
        h.eval("setTimeout(() => merkaloHost.destroy(), 0);");
    } catch (const std::exception&) {
    }
    ASSERT_TRUE(h.wait_until([&] { return h.main_window() == nullptr; }));
}

// Where the page could not register (only the main window may), the window closes at once.
TEST(Close, WithoutARegisteredHandlerTheWindowClosesDirectly) {
    Harness h;
    WebKitWebView* other = h.open_second_window();
    auto r = h.settle("merkaloHost.onCloseRequested(() => {})", other);
    EXPECT_EQ(r["ok"], false);
    GtkWindow* window = h.shell().window_of(other);
    h.request_close(window);
    ASSERT_TRUE(h.wait_until([&] { return h.shell().window_of(other) == nullptr; }));
    EXPECT_NE(h.main_window(), nullptr);
}

}  // namespace
}  // namespace merkalo
