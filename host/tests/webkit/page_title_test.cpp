// The interface in the real web view names the main window through window_title as the project
// changes and is saved; another window is refused and leaves the main window's title as it is.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace merkalo {
namespace {

using test::Harness;

std::string last_title(Harness& h) { return h.title().titles.empty() ? std::string() : h.title().titles.back(); }

TEST(PageTitle, FollowsTheProjectAndOnlyTheMainWindowSetsIt) {
    Harness h;
    ASSERT_TRUE(h.wait_until([&] { return last_title(h) == "MerkaloBilder"; }));
    h.eval(R"JS(
      const field = document.getElementById('project');
      field.value = 'Bergstraße 12';
      field.dispatchEvent(new Event('input', { bubbles: true }));
    )JS");
    ASSERT_TRUE(h.wait_until([&] { return last_title(h) == "*Bergstraße 12 – MerkaloBilder"; })) << last_title(h);
    h.eval("(await import('./app.js')).state.markSaved();");
    ASSERT_TRUE(h.wait_until([&] { return last_title(h) == "Bergstraße 12 – MerkaloBilder"; })) << last_title(h);

    // Another window's page is refused, and the main window keeps its title.
    WebKitWebView* other = h.open_second_window();
    auto refused = h.settle("merkaloHost.invoke('window_title', { title: 'Fremd' })", other);
    EXPECT_EQ(refused["ok"], false);
    EXPECT_EQ(refused["error"], "Der Vorgang „window_title“ ist nur im Hauptfenster erlaubt.");
    EXPECT_EQ(last_title(h), "Bergstraße 12 – MerkaloBilder");
}

}  // namespace
}  // namespace merkalo
