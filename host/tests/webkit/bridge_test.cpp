// The command bridge in the web view: refusals, argument errors, the window check, events.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "harness.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;

// What settle reports when a call rejects with a plain string, the form in which a command's own
// refusals reach the page. The tests compare the whole object, so an additional member such as
// isError would fail them.
json text_error(const std::string& text) { return {{"ok", false}, {"string", true}, {"error", text}}; }
// The counterpart for a call that rejects with an Error object: string is false and isError is
// present.
json bridge_error(const std::string& text) {
    return {{"ok", false}, {"string", false}, {"isError", true}, {"error", text}};
}

// 4294967295 is the largest value 32 unsigned bits can hold. The tests use it as the last batch
// accepted and 4294967296 as the first one refused.
const std::string batch_range = "Ungültige Angaben für „drop_read“: „batch“ muss eine ganze Zahl von 0 bis 4294967295 sein.";

// The tests share one web view, so whatever one leaves behind, such as a window or a global in the
// page, is still there for the next. Tests that open a window therefore destroy it themselves.
class BridgeTest : public testing::Test {
protected:
    static void SetUpTestSuite() { h = new Harness(); }
    static void TearDownTestSuite() {
        delete h;
        h = nullptr;
    }
    static Harness* h;
};
Harness* BridgeTest::h = nullptr;

// No batch was announced in this harness, so well-formed arguments get as far as "Nicht
// verfügbar.". The other rows stop earlier, at the arguments. The bytes 123, 125 spell "{}" and
// are refused all the same, while undefined counts as an object without members, whose first
// missing one is batch.
TEST_F(BridgeTest, FileReadAnswersWithItsChecksInOrder) {
    struct Case {
        const char* args;
        json outcome;
    } cases[] = {
        {"{batch: 1, index: 0}", text_error("Nicht verfügbar.")},
        {"{batch: 4294967295, index: 0}", text_error("Nicht verfügbar.")},
        {"{batch: 4294967296, index: 0}", text_error(batch_range)},
        {"{batch: -1, index: 0}", text_error(batch_range)},
        {"{batch: 1.5, index: 0}", text_error(batch_range)},
        {"{batch: 1}", text_error("Ungültige Angaben für „drop_read“: Die Angabe „index“ fehlt.")},
        {"undefined", text_error("Ungültige Angaben für „drop_read“: Die Angabe „batch“ fehlt.")},
        // Raw bytes instead of a JSON object, and a body beyond the command's limit.
        {"new Uint8Array([123, 125])", text_error("Ungültige Angaben für „drop_read“: Ein JSON-Objekt wird erwartet.")},
        {"{batch: 1, index: 0, pad: 'x'.repeat(100000)}",
         text_error("Ungültige Angaben für „drop_read“: Die Angaben sind zu groß.")},
    };
    // The arguments are pasted in as JavaScript source, so the page itself evaluates expressions
    // such as 'x'.repeat(100000).
    for (const auto& c : cases)
        EXPECT_EQ(h->settle(std::string("merkaloHost.invoke('drop_read', ") + c.args + ")"), c.outcome) << c.args;
}

// Names are matched exactly: DROP_READ is refused although drop_read exists.
TEST_F(BridgeTest, RefusalsAreErrorsNotTexts) {
    struct Case {
        const char* call;
        json outcome;
    } cases[] = {
        {"merkaloHost.invoke('dialog_open', {})", bridge_error("Der Vorgang „dialog_open“ ist nicht erlaubt.")},
        {"merkaloHost.invoke('event_emit', {event: 'foto-drop', payload: null})",
         bridge_error("Der Vorgang „event_emit“ ist nicht erlaubt.")},
        {"merkaloHost.invoke('event_unlisten', {})", bridge_error("Der Vorgang „event_unlisten“ ist nicht erlaubt.")},
        {"merkaloHost.invoke('gibt_es_nicht', {})", bridge_error("Der Vorgang „gibt_es_nicht“ ist nicht erlaubt.")},
        {"merkaloHost.invoke('DROP_READ', {batch: 1, index: 0})",
         bridge_error("Der Vorgang „DROP_READ“ ist nicht erlaubt.")},
    };
    for (const auto& c : cases) EXPECT_EQ(h->settle(c.call), c.outcome) << c.call;

    // The same refusal without the bridge object, straight at the transport.
    auto raw = h->eval(R"JS(
      const r = await fetch('ipc://localhost/event_emit', { method: 'POST', body: '{}',
                                                            headers: { 'Content-Type': 'application/json' } });
      return { status: r.status, text: await r.text() };
    )JS");
    // At the transport the refusal is a 403 with the bare text; through the bridge the page sees
    // the same text as an Error.
    EXPECT_EQ(raw, (json{{"status", 403}, {"text", "Der Vorgang „event_emit“ ist nicht erlaubt."}}));
}

// Writing to a frozen object throws in strict mode and is ignored otherwise. The try blocks allow
// for both, and only the state afterwards is judged.
TEST_F(BridgeTest, TheBridgeObjectCannotBeReplaced) {
    auto r = h->eval(R"JS(
      const before = window.merkaloHost;
      try { window.merkaloHost = {}; } catch (e) {}
      try { window.merkaloHost.invoke = null; } catch (e) {}
      return { frozen: Object.isFrozen(before), same: window.merkaloHost === before,
               invoke: typeof window.merkaloHost.invoke };
    )JS");
    EXPECT_EQ(r, (json{{"frozen", true}, {"same", true}, {"invoke", "function"}}));
}

TEST_F(BridgeTest, EventsReachSubscribedHandlersOnly) {
    // The events are kept on window because each eval runs as a script of its own and its local
    // variables end with it.
    EXPECT_EQ(h->eval(R"JS(
      window.__events = [];
      await merkaloHost.listen('probe', (e) => window.__events.push(e));
      return true;
    )JS"),
              true);
    h->shell().emit(h->main_view(), "probe", json::array({7, {"a.jpg", "ü.png"}}));
    h->shell().emit(h->main_view(), "not-subscribed", 1);
    ASSERT_TRUE(h->wait_until([&] { return h->eval("return window.__events.length;") == 1; }));
    // Time for a stray second event to arrive. Without it the comparison below could pass before
    // the unsubscribed one had a chance to show up.
    h->pump(100);
    EXPECT_EQ(h->eval("return window.__events;"),
              json::parse(R"([{"event":"probe","payload":[7,["a.jpg","ü.png"]]}])"));
}

// The same valid call gets "Nicht verfügbar." in the main window, so the order is arguments first,
// then the window, then the batch.
TEST_F(BridgeTest, AnotherWindowGetsTheMainWindowText) {
    WebKitWebView* other = h->open_second_window();
    EXPECT_EQ(h->settle("merkaloHost.invoke('drop_read', {batch: 1, index: 0})", other),
              text_error("Speichern ist nur im Hauptfenster möglich."));
    // Argument errors still come first.
    EXPECT_EQ(h->settle("merkaloHost.invoke('drop_read', {batch: -1, index: 0})", other), text_error(batch_range));
    // Subscribing and destroying are granted to the main window only.
    EXPECT_EQ(h->settle("merkaloHost.listen('foto-drop', () => {})", other),
              bridge_error("Der Vorgang „event_listen“ ist nur im Hauptfenster erlaubt."));
    gtk_widget_destroy(GTK_WIDGET(h->shell().window_of(other)));
}

// Only the kind of failure is fixed here, an Error and not a command's text; its wording is left
// open.
TEST_F(BridgeTest, ContentNotOursReachesNoCommand) {
    WebKitWebView* foreign = h->open_foreign_page("<!doctype html><p>fremd</p>", "https://example.invalid/");
    auto r = h->settle("merkaloHost.invoke('drop_read', {batch: 1, index: 0})", foreign);
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["isError"], true) << r.dump();
    gtk_widget_destroy(GTK_WIDGET(h->shell().window_of(foreign)));
}

}  // namespace
}  // namespace merkalo

namespace merkalo {
namespace {

// A command that drops its reply still ends the call; a reply that arrives after its window is
// gone is dropped quietly.
TEST(BridgeReplies, UnansweredAndLateReplies) {
    // A harness of its own, because this test replaces drop_read and destroys the main window.
    Harness h;
    CommandSpec silent;
    // The reply function is let go without being called, which must still settle the page's
    // promise.
    silent.run = [](CommandCall, ReplyFn) {};
    h.commands().add("drop_read", silent);
    // The empty object draws no complaint about a missing batch, since the replacement checks no
    // arguments.
    EXPECT_EQ(h.settle("merkaloHost.invoke('drop_read', {})"), bridge_error("Der Befehl hat nicht geantwortet."));

    // The reply is sent from a worker once the window is gone.
    std::promise<void> window_gone;
    // Both lambdas below hold a copy of the future, and a plain std::future can only be moved.
    std::shared_future<void> gone = window_gone.get_future().share();
    std::atomic<bool> asked = false, replied = false;
    CommandSpec late;
    late.run = [&h, &asked, &replied, gone](CommandCall, ReplyFn reply) {
        asked = true;
        // The wait blocks a worker, so the handler returns at once and the window can be destroyed
        // meanwhile.
        h.pool().post([reply, gone, &replied] {
            gone.wait();
            reply(CommandReply::value(true));
            replied = true;
        });
    };
    h.commands().add("drop_read", late);
    // The promise is not returned, so eval comes back while the call is still open.
    h.eval("merkaloHost.invoke('drop_read', {});");
    // The command must be running before the window goes, or there would be no late reply to drop.
    ASSERT_TRUE(h.wait_until([&] { return asked.load(); }));
    gtk_widget_destroy(GTK_WIDGET(h.main_window()));
    window_gone.set_value();
    // The reply has come back to the main loop and was dropped there.
    EXPECT_TRUE(h.wait_until([&] { return replied && !g_main_context_pending(nullptr); }));
    EXPECT_EQ(h.main_window(), nullptr);
}

}  // namespace
}  // namespace merkalo
