#include "harness.h"

#include <chrono>

#include "core/app_identity.h"
#include "core/host_commands.h"
#include "shell/glib_worker_pool.h"

namespace merkalo::test {

// ---- TestSaveDialog ----

void TestSaveDialog::answer_with(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void TestSaveDialog::answer_path(std::string path) {
    answer_with([path](const SaveDialogRequest&) { return SaveDialogAnswer{SaveDialogAnswer::Kind::Path, path}; });
}

// An empty handler makes ask() return a default-constructed answer.
void TestSaveDialog::answer_cancel() { answer_with(nullptr); }

std::vector<SaveDialogRequest> TestSaveDialog::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

SaveDialogAnswer TestSaveDialog::ask(const SaveDialogRequest& request) {
    // The handler is copied out and called without the lock, so it may itself call requests() or
    // answer_with(), and a slow one blocks nobody else.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        handler = handler_;
    }
    return handler ? handler(request) : SaveDialogAnswer{};
}

// ---- TestFolderDialog ----

void TestFolderDialog::answer_with(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void TestFolderDialog::answer_path(std::string path) {
    answer_with([path](const std::string&) { return FolderDialogAnswer{FolderDialogAnswer::Kind::Path, path}; });
}

FolderDialogAnswer TestFolderDialog::ask(const std::string& title) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        handler = handler_;
    }
    return handler ? handler(title) : FolderDialogAnswer{};
}

// ---- Harness ----

Harness::Harness(HarnessOptions options) : pool_(std::make_unique<GlibWorkerPool>()) {
    // Without a data directory both folders keep the defaults of ShellOptions.
    ShellOptions shell_options;
    if (!options.data_directory.empty()) {
        shell_options.data_directory = options.data_directory + "/data";
        shell_options.cache_directory = options.data_directory + "/cache";
    }
    // As the application: the recovery copy in the data folder; none without one.
    recovery_ = std::make_unique<RecoveryStore>(
        shell_options.data_directory.empty() ? std::string() : shell_options.data_directory + "/recovery");
    // A caller's record is only borrowed; the harness does not delete it.
    RecentFiles& recent = options.recent_files ? *options.recent_files : recent_;
    // The save dialog's folders are remembered there too.
    save_folders_ = std::make_unique<SaveFolders>(shell_options.data_directory);
    // recovery_, save_folders_ and pool_ are dereferenced here, so they must have been created
    // before this call.
    register_host_commands(commands_,
                           {sessions_, drops_, chosen_, *recovery_, recent, last_saved_, current_, *save_folders_, exports_},
                           {dialog_, folders_, desktop_, title_, *pool_}, exit_);
    shell_ = std::make_unique<Shell>(commands_, drops_, chosen_, shell_options);
    if (options.open_main_window) open_main_window();
}

Harness::~Harness() {
    // The order is deliberate: member destruction alone would never run the exit handler, and it
    // has to run after the windows are gone but before the pool is.
    shell_.reset();
    exit_.run();
    pool_.reset();  // waits for work still running
}

GtkWindow* Harness::open_main_window() {
    GtkWindow* window = shell_->open_window(identity::main_window_label);
    wait_for_page(shell_->main_view());
    return window;
}

GtkWindow* Harness::main_window() const { return shell_->main_window(); }
WebKitWebView* Harness::main_view() const { return shell_->main_view(); }

// Checks `done` once before looping, so a condition that already holds succeeds even with a
// timeout of 0. Calls may nest: the condition in wait_for_page() calls eval(), which waits here
// again with a tick of its own.
bool Harness::wait_until(const std::function<bool()>& done, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // A ticking source keeps the blocking iteration from sleeping past the deadline.
    guint tick = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool ok = done();
    while (!ok && std::chrono::steady_clock::now() < deadline) {
        // Blocks until some source is ready, at most about 10 ms because of the tick. A long
        // callback can still overrun the deadline.
        g_main_context_iteration(nullptr, TRUE);
        ok = done();
    }
    g_source_remove(tick);
    return ok;
}

void Harness::pump(int milliseconds) {
    // The condition never holds, so the loop turns for the whole time.
    wait_until([] { return false; }, milliseconds);
}

namespace {

// Owned jointly by eval() and the pending callback, so it outlives whichever finishes first.
struct EvalState {
    bool done = false;
    bool failed = false;
    std::string error;
    std::string json;  // empty: undefined
};

void on_eval_done(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes over the heap-allocated reference made in eval() and frees it on return. If eval() has
    // already timed out, this reference keeps the state valid for the writes below.
    std::unique_ptr<std::shared_ptr<EvalState>> holder(static_cast<std::shared_ptr<EvalState>*>(data));
    EvalState& state = **holder;
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (!value) {
        state.failed = true;
        state.error = error ? error->message : "unknown JavaScript failure";
        g_clear_error(&error);
    } else {
        // An undefined result leaves the text empty, which eval() turns into null; a JavaScript
        // null arrives as the text "null" and parses to the same value.
        if (!jsc_value_is_undefined(value)) {
            char* json = jsc_value_to_json(value, 0);
            if (json) state.json = json;
            g_free(json);
        }
        g_object_unref(value);
    }
    state.done = true;
}

}  // namespace

// Must be called on the thread that runs the main loop, as the callback is delivered there.
// Nothing cancels the script on a timeout; it may go on running in the page.
nlohmann::json Harness::eval(const std::string& async_js_body, WebKitWebView* view, int timeout_ms) {
    if (!view) view = main_view();
    if (!view) throw std::runtime_error("eval: no web view");
    auto state = std::make_shared<EvalState>();
    webkit_web_view_call_async_javascript_function(view, async_js_body.c_str(),
                                                   static_cast<gssize>(async_js_body.size()), nullptr, nullptr,
                                                   nullptr, nullptr, on_eval_done,
                                                   new std::shared_ptr<EvalState>(state));
    if (!wait_until([&] { return state->done; }, timeout_ms))
        throw std::runtime_error("eval: no answer within " + std::to_string(timeout_ms) + " ms: " + async_js_body);
    // JsError is a std::runtime_error too, so a caller telling the two apart must catch JsError
    // first.
    if (state->failed) throw JsError(state->error);
    if (state->json.empty()) return nullptr;
    return nlohmann::json::parse(state->json);
}

nlohmann::json Harness::settle(const std::string& promise_expression, WebKitWebView* view, int timeout_ms) {
    // The rejection is caught inside the page, so eval() sees a normal result; a syntax error in
    // the expression still throws JsError. Bytes are turned into a plain array because JSON would
    // give Uint8Array [1, 2] as {"0": 1, "1": 2}.
    return eval(R"JS(
      try {
        const value = await ()JS" + promise_expression + R"JS();
        if (value instanceof Uint8Array) return { ok: true, value: { bytes: Array.from(value) } };
        return { ok: true, value: value === undefined ? null : value };
      } catch (e) {
        if (typeof e === 'string') return { ok: false, string: true, error: e };
        return { ok: false, string: false, isError: e instanceof Error,
                 error: String(e && e.message !== undefined ? e.message : e) };
      })JS",
                view, timeout_ms);
}

void Harness::wait_for_page(WebKitWebView* view) {
    // Before the first load commits, the view still shows an empty document that is "complete".
    const std::string ready =
        "return location.href !== 'about:blank' && document.readyState === 'complete' && "
        "typeof window.merkaloHost === 'object';";
    // The cheap checks come first, so no script is started while the view is loading or has no
    // address. The nested eval() has its own 60 s limit and can outlast the 30 s here.
    bool ok = wait_until(
        [&] { return !webkit_web_view_is_loading(view) && webkit_web_view_get_uri(view) && eval(ready, view) == true; },
        30000);
    if (!ok) throw std::runtime_error("page did not load");
}

WebKitWebView* Harness::open_second_window(const std::string& label) {
    GtkWindow* window = shell_->open_window(label);
    // Expects the web view as a direct child of the window. The child list belongs to the caller,
    // so the loop step frees each node as it advances; the widgets are not owned.
    WebKitWebView* view = nullptr;
    for (GList* children = gtk_container_get_children(GTK_CONTAINER(window)); children;
         children = g_list_delete_link(children, children))
        if (WEBKIT_IS_WEB_VIEW(children->data)) view = WEBKIT_WEB_VIEW(children->data);
    wait_for_page(view);
    return view;
}

// The page must pass the same test as the interface: a `base_uri` other than about:blank and a
// merkaloHost object in the window, otherwise this throws.
WebKitWebView* Harness::open_foreign_page(const std::string& html, const std::string& base_uri) {
    Shell::Window* window = shell_->create_window("fremd", Shell::WindowPages::Any);
    gtk_widget_show_all(GTK_WIDGET(window->window));
    WebKitWebView* view = window->view;
    webkit_web_view_load_html(view, html.c_str(), base_uri.c_str());
    wait_for_page(view);
    return view;
}

void Harness::reload(WebKitWebView* view) {
    if (!view) view = main_view();
    shell_->load_entry_page(view);
    // Waits for the load to begin, since the old page would satisfy wait_for_page() at once. If
    // the start is not seen within 2 s, it goes on regardless.
    wait_until([&] { return webkit_web_view_is_loading(view); }, 2000);
    wait_for_page(view);
}

void Harness::request_close(GtkWindow* window) {
    if (!window) window = main_window();
    // The window may still exist on return; pump the main loop until it has gone.
    if (window) gtk_window_close(window);
}

nlohmann::json wait_in_page(Harness& h, const std::string& condition) {
    // The condition is evaluated at least twice, in the loop and for the result, so it should have
    // no side effects. Importing app.js again yields the module instance the page already loaded,
    // and with it the live `running`. eval()'s default timeout of 60 s bounds the polling.
    return h.eval(R"JS(
      const app = await import('./app.js');
      const busy = document.getElementById('busy');
      const value = () => ()JS" + condition + R"JS();
      while (!value() || app.running || busy.open) await new Promise((r) => setTimeout(r, 50));
      return value();
    )JS");
}

}  // namespace merkalo::test
