// The content security policy as the web view receives and enforces it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/content_policy.h"
#include "harness.h"

namespace merkalo {
namespace {

using test::Harness;

// What a finished resource was served as, stored under its address in the map the two signal
// handlers share.
struct Served {
    std::string type;
};

void on_finished(WebKitWebResource* resource, gpointer data) {
    auto& served = *static_cast<std::map<std::string, Served>*>(data);
    WebKitURIResponse* response = webkit_web_resource_get_response(resource);
    // A resource without a response is left out of the map, while one with a response but no type
    // is entered with an empty type. The test can thus tell the two apart.
    if (!response) return;
    const char* type = webkit_uri_response_get_mime_type(response);
    served[webkit_web_resource_get_uri(resource)] = {type ? type : ""};
}

// The harness has already loaded the page when the test gets it, so the handlers are connected
// first and the page is then loaded again to watch its resources arrive.
TEST(Policy, ThePageRunsUnderThePolicyHeaderAndFilesHaveTheirTypes) {
    Harness h;
    std::map<std::string, Served> served;
    // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast.
    // GObject passes the map as the last argument, and it is handed on to each resource's
    // "finished" signal.
    auto on_started = +[](WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, gpointer data) {
        g_signal_connect(resource, "finished", G_CALLBACK(on_finished), data);
    };
    gulong handler = g_signal_connect(h.main_view(), "resource-load-started", G_CALLBACK(on_started), &served);
    h.reload();
    // From here on new resources are no longer recorded, so what the scripts below load does not
    // enter the map.
    g_signal_handler_disconnect(h.main_view(), handler);

    // contains() comes before the index, because indexing a missing address would insert an empty
    // entry.
    ASSERT_TRUE(served.contains("merkalo://app/index.html"));
    EXPECT_EQ(served["merkalo://app/index.html"].type, "text/html");
    ASSERT_TRUE(served.contains("merkalo://app/app.js"));
    EXPECT_EQ(served["merkalo://app/app.js"].type, "text/javascript");
    ASSERT_TRUE(served.contains("merkalo://app/styles.css"));
    EXPECT_EQ(served["merkalo://app/styles.css"].type, "text/css");

    // The engine reports the policy a page runs under with each violation, word for word; the
    // one with frame-ancestors is the header's (a meta element cannot carry it).
    auto policies = h.eval(R"JS(
      const seen = new Set();
      document.addEventListener('securitypolicyviolation', (e) => seen.add(e.originalPolicy));
      const img = document.createElement('img');
      img.src = 'https://example.invalid/x.png';
      document.body.append(img);
      await new Promise((r) => { img.onerror = r; setTimeout(r, 500); });
      img.remove();
      return [...seen];
    )JS");
    // The page may report more than one policy, so the header's text is searched for among them.
    // It must match as a whole, character for character.
    const std::string header = embedded_content_security_policy(PolicyForm::Header);
    EXPECT_NE(std::find(policies.begin(), policies.end(), header), policies.end()) << policies.dump();

    // Its own files work under it, with the types they are served with (nosniff is on).
    auto own = h.eval(R"JS(
      const image = (src) => new Promise((r) => { const i = new Image(); i.onload = () => r(i.naturalWidth > 0);
                                                  i.onerror = () => r(false); i.src = src; });
      const fonts = await document.fonts.load('16px Inter');
      return { rules: document.styleSheets[0].cssRules.length > 0, fonts: fonts.length > 0,
               icon: await image('./icon.svg'), photo: await image('./demo/01.png'),
               host: typeof window.merkaloHost.invoke };
    )JS");
    EXPECT_EQ(own, (nlohmann::json{{"rules", true}, {"fonts", true}, {"icon", true}, {"photo", true},
                                   {"host", "function"}}));
}

// The script tries each forbidden thing in turn and collects the directives that were violated.
// The host name ends in .invalid and does not resolve, so "blocked" for the script or the fetch
// could also come from a failed lookup. The list of violations is what shows the policy at work.
TEST(Policy, BlocksForeignScriptsInlineScriptsFormsAndOtherConnections) {
    Harness h;
    auto result = h.eval(R"JS(
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
      const settle = (el) => new Promise((res) => { el.onload = () => res('loaded'); el.onerror = () => res('blocked'); });

      const foreign = document.createElement('script');
      foreign.src = 'https://example.invalid/x.js';
      const foreignResult = settle(foreign);
      document.head.append(foreign);

      const inline = document.createElement('script');
      inline.textContent = 'window.__inlineRan = true;';
      document.head.append(inline);

      let fetched = 'allowed';
      try { await fetch('https://example.invalid/data'); } catch (e) { fetched = 'blocked'; }

      const form = document.createElement('form');
      form.action = 'https://example.invalid/submit';
      form.method = 'post';
      document.body.append(form);
      form.submit();

      const frame = document.createElement('iframe');
      frame.src = 'https://example.invalid/';
      document.body.append(frame);

      await new Promise((r) => setTimeout(r, 300));
      return { script: await foreignResult, inline: window.__inlineRan === true, fetched,
               violations: [...new Set(violations)].sort(), href: location.href };
    )JS");
    EXPECT_EQ(result["script"], "blocked");
    EXPECT_EQ(result["inline"], false);
    EXPECT_EQ(result["fetched"], "blocked");
    // The submitted form would have navigated the page, so an unchanged address shows that it went
    // nowhere.
    EXPECT_EQ(result["href"], "merkalo://app/index.html");
    // Each of these must be present, and further directives may be. The foreign and the inline
    // script both belong to script-src-elem, so that entry alone does not tell them apart; the
    // separate results above do.
    for (const char* directive : {"script-src-elem", "connect-src", "form-action", "frame-src"})
        EXPECT_NE(std::find(result["violations"].begin(), result["violations"].end(), directive),
                  result["violations"].end())
            << directive << " in " << result["violations"].dump();
}

// Page scripts cannot replace the interface, not even by one of its own files or the entry
// page itself; only the host's own load of the entry page gets through.
TEST(Policy, OnlyTheHostLoadsTheEntryPage) {
    // A variable on `window` and a typed field value live only as long as the document. If both
    // are still there after an attempt, the page was neither replaced nor loaded again, which the
    // address alone could not show for a reload.
    Harness h;
    const std::string state = R"JS(
      return { mark: window.__mark ?? null, project: document.getElementById('project').value,
               href: location.href, host: typeof window.merkaloHost };
    )JS";
    auto kept = [](const std::string& project) {
        return nlohmann::json{{"mark", "da"}, {"project", project}, {"href", "merkalo://app/index.html"}, {"host", "object"}};
    };
    h.eval("window.__mark = 'da'; document.getElementById('project').value = 'Brücke Nord';");
    ASSERT_EQ(h.eval(state), kept("Brücke Nord"));

    const char* attempts[] = {
        "location.href = './fonts/OFL-Inter.txt';",
        "location.href = './index.html?x=1';",
        "location.assign('./index.html');",
        "location.replace('merkalo://app/index.html');",
        "location.reload();",
        "location.href = '#unten';",
        "history.go(0);",
        "const a = document.createElement('a'); a.href = './demo/01.png'; document.body.append(a); a.click(); a.remove();",
        "location.href = 'about:blank';",
    };
    // Each attempt runs on the page the one before it left behind, so the loop also shows that
    // refusals do not add up to a change.
    for (const char* attempt : attempts) {
        h.eval(attempt);
        // A navigation starts some time after the script ends. The pause lets it begin; without it
        // the wait below could find nothing loading yet and the check would come too early.
        h.pump(300);
        h.wait_until([&] { return !webkit_web_view_is_loading(h.main_view()); }, 3000);
        EXPECT_EQ(h.eval(state), kept("Brücke Nord")) << attempt;
    }

    // The host's load (as after its web process ended) shows the entry page anew; page scripts
    // are still refused afterwards.
    h.reload();
    // The missing mark and the empty field show a new document, so the host's load did go through.
    EXPECT_EQ(h.eval(state), (nlohmann::json{{"mark", nullptr}, {"project", ""}, {"href", "merkalo://app/index.html"},
                                             {"host", "object"}}));
    // The mark is set anew because the load removed it. The field stays empty this time, hence
    // kept("") below.
    h.eval("window.__mark = 'da'; location.href = './index.html?x=2';");
    h.pump(300);
    EXPECT_EQ(h.eval(state), kept(""));
}

}  // namespace
}  // namespace merkalo
