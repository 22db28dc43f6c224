// Preloaded into a program that opens a WebKitGTK window (LD_PRELOAD), this notes when the steps
// of its start happen, without changing the program: each line of the file named by
// START_TIMELINE is "<step> <wall-clock ms>". Once the page has loaded, its fonts are in and a
// frame has been drawn after them, the page's own timings follow as one line "page <json>",
// and the program is left to end.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <time.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// The one stream every step is written to, opened by the constructor below. It stays NULL when
// START_TIMELINE is unset or the file cannot be opened; the wrappers then still forward their
// calls and only the notes fall away.
static FILE* out;

// Wall clock rather than a monotonic one, so these stamps share the epoch of the page's
// performance.timeOrigin: timeOrigin plus a page entry's startTime lies on the same scale. 12 s
// and 345678000 ns give 12345.678.
static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Flushes each line at once, so the steps noted so far survive when the program ends by a signal
// or _exit, where stdio buffers are lost.
static void note(const char* step) {
    if (!out) return;
    fprintf(out, "%s %.3f\n", step, now_ms());
    fflush(out);
}

// Runs when the library is loaded, before main. Append mode lets several starts collect in one
// file.
__attribute__((constructor)) static void loaded(void) {
    const char* file = getenv("START_TIMELINE");
    if (file) out = fopen(file, "a");
    // The engine's own processes start without this library.
    unsetenv("LD_PRELOAD");
    note("libraries-loaded");
}

// Looks up the wrapped function on the first call and keeps it in a static pointer of the same
// type. RTLD_NEXT searches only the objects after this library; calling the plain name would enter
// the wrapper again without end. It expands to a declaration and an if, so it has to stand as a
// statement of its own inside a block.
#define REAL(name) static __typeof__(name)* real_##name; if (!real_##name) real_##name = dlsym(RTLD_NEXT, #name)

// ---- the host's own steps ----

int flock(int fd, int operation) {
    REAL(flock);
    // Noted before the call, as flock can block while another process holds the lock; such a wait
    // then shows as the gap to the next step.
    note("flock");
    return real_flock(fd, operation);
}

gboolean gtk_init_with_args(int* argc, char*** argv, const char* parameter, const GOptionEntry* entries,
                            const char* domain, GError** error) {
    REAL(gtk_init_with_args);
    note("toolkit-begin");
    gboolean ok = real_gtk_init_with_args(argc, argv, parameter, entries, domain, error);
    note("toolkit-end");
    return ok;
}

gboolean gtk_init_check(int* argc, char*** argv) {
    REAL(gtk_init_check);
    // The same step names as in gtk_init_with_args, so the timeline reads alike whichever way the
    // program initialises GTK.
    note("toolkit-begin");
    gboolean ok = real_gtk_init_check(argc, argv);
    note("toolkit-end");
    return ok;
}

// Shared handler of the four application signals: the user data is the step's name. The names are
// string literals, so the pointer stays valid as long as the handler is connected.
static void noted(GApplication* app, gpointer step) {
    (void)app;
    note(step);
}

GtkApplication* gtk_application_new(const char* id, GApplicationFlags flags) {
    REAL(gtk_application_new);
    GtkApplication* app = real_gtk_application_new(id, flags);
    // Connected before the program's own handlers: these run first, the "after" ones last.
    g_signal_connect(app, "startup", G_CALLBACK(noted), "startup-begin");
    // "startup" is a run-first signal: the class's own startup work is already over when
    // "startup-begin" is noted, so the pair spans the connected handlers.
    g_signal_connect_after(app, "startup", G_CALLBACK(noted), "startup-end");
    g_signal_connect(app, "activate", G_CALLBACK(noted), "activate-begin");
    g_signal_connect_after(app, "activate", G_CALLBACK(noted), "activate-end");
    return app;
}

int g_application_run(GApplication* app, int argc, char** argv) {
    REAL(g_application_run);
    // Has to come before the real call, which runs the main loop and returns only when the
    // application is done.
    note("application-run");
    return real_g_application_run(app, argc, argv);
}

WebKitWebContext* webkit_web_context_new_with_website_data_manager(WebKitWebsiteDataManager* manager) {
    REAL(webkit_web_context_new_with_website_data_manager);
    note("web-context-begin");
    WebKitWebContext* context = real_webkit_web_context_new_with_website_data_manager(manager);
    note("web-context-end");
    return context;
}

GdkPixbufLoader* gdk_pixbuf_loader_new_with_type(const char* type, GError** error) {
    REAL(gdk_pixbuf_loader_new_with_type);
    // The icon's span crosses two wrappers: it opens here, with the creation of the loader, and
    // closes in gtk_window_set_icon after the window has taken the icon.
    note("icon-begin");
    return real_gdk_pixbuf_loader_new_with_type(type, error);
}

void gtk_window_set_icon(GtkWindow* window, GdkPixbuf* icon) {
    REAL(gtk_window_set_icon);
    real_gtk_window_set_icon(window, icon);
    note("icon-end");
}

// ---- the window and the page ----

static const char* page_timings =
    "if (document.readyState !== 'complete') await new Promise((r) => addEventListener('load', r, { once: true }));"
    "await document.fonts.ready;"
    "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
    "const done = performance.now();"
    "const nav = performance.getEntriesByType('navigation')[0] ?? {};"
    "const pick = (e, keys) => Object.fromEntries(keys.map((k) => [k, e[k]]));"
    "return JSON.stringify({ timeOrigin: performance.timeOrigin, done,"
    "  navigation: pick(nav, ['fetchStart', 'responseStart', 'responseEnd', 'domInteractive',"
    "    'domContentLoadedEventStart', 'domContentLoadedEventEnd', 'loadEventStart', 'loadEventEnd']),"
    "  paint: performance.getEntriesByType('paint').map((e) => pick(e, ['name', 'startTime'])),"
    "  marks: performance.getEntriesByType('mark').map((e) => pick(e, ['name', 'startTime'])),"
    "  resources: performance.getEntriesByType('resource').map((e) => ({ name: e.name.replace(/^.*\\//, ''),"
    "    startTime: e.startTime, responseEnd: e.responseEnd })) });";

// Called on the main loop when the promise of page_timings settles. The step is noted first, so
// that converting the result does not delay its stamp.
static void page_done(GObject* view, GAsyncResult* result, gpointer data) {
    (void)data;
    GError* error = NULL;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    note("frame-after-fonts");
    if (value && out) {
        char* json = jsc_value_to_string(value);
        // JSON.stringify without an indent yields no line breaks, which keeps the page's timings
        // on one line.
        fprintf(out, "page %s\n", json);
        fflush(out);
        g_free(json);
    } else if (out) {
        fprintf(out, "page-error %s\n", error ? error->message : "?");
        fflush(out);
    }
    // Exactly one of value and error is set: g_clear_error accepts a NULL error, g_object_unref
    // does not accept a NULL value. The finish call hands over a reference, which is given back
    // here.
    g_clear_error(&error);
    if (value) g_object_unref(value);
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    (void)data;
    // Set for the whole process: later loads still note their steps, but the page's timings are
    // asked for once, after the first finished load.
    static gboolean asked;
    switch (event) {
        case WEBKIT_LOAD_STARTED: note("load-started"); break;
        case WEBKIT_LOAD_COMMITTED: note("load-committed"); break;
        case WEBKIT_LOAD_FINISHED:
            note("load-finished");
            if (asked) return;
            asked = TRUE;
            // Returns at once; the script itself waits for the load event, the fonts and two
            // animation frames. The second frame callback runs only after the first frame has been
            // produced.
            webkit_web_view_call_async_javascript_function(view, page_timings, -1, NULL, NULL, NULL, NULL,
                                                           page_done, NULL);
            break;
        default: break;
    }
}

// Follows the first view that loads something, and connects once even if that view loads again.
// Both load wrappers call it before the real load, so that "load-started" is not missed.
static void watch_view(WebKitWebView* view) {
    static gboolean watched;
    if (watched) return;
    watched = TRUE;
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
    REAL(webkit_web_view_load_uri);
    note("load-asked");
    watch_view(view);
    real_webkit_web_view_load_uri(view, uri);
}

void webkit_web_view_load_html(WebKitWebView* view, const gchar* html, const gchar* base) {
    REAL(webkit_web_view_load_html);
    note("load-asked");
    watch_view(view);
    real_webkit_web_view_load_html(view, html, base);
}

static gboolean on_map(GtkWidget* widget, GdkEvent* event, gpointer data) {
    (void)widget, (void)event, (void)data;
    note("window-mapped");
    // FALSE lets the event go on to the other handlers.
    return FALSE;
}

static gboolean on_first_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    (void)cr, (void)data;
    note("window-drawn");
    // Disconnects itself, so that only the first draw is noted. The handler runs before the
    // widget's own drawing, which FALSE lets proceed: the stamp marks the beginning of that draw.
    g_signal_handlers_disconnect_by_func(widget, G_CALLBACK(on_first_draw), NULL);
    return FALSE;
}

void gtk_widget_show_all(GtkWidget* widget) {
    REAL(gtk_widget_show_all);
    // Other widgets pass straight through. For a window the handlers are connected before the real
    // call, since that call is what gets it mapped and drawn.
    if (GTK_IS_WINDOW(widget)) {
        note("window-show");
        g_signal_connect(widget, "map-event", G_CALLBACK(on_map), NULL);
        g_signal_connect(widget, "draw", G_CALLBACK(on_first_draw), NULL);
    }
    real_gtk_widget_show_all(widget);
}

// ---- what the page asks of the host ----

static void note_request(const char* what, WebKitURISchemeRequest* request) {
    // Takes the real getter, not the wrapper below: through the wrapper, noting an answer could
    // itself write an "asked" line.
    static __typeof__(webkit_uri_scheme_request_get_uri)* real_get_uri;
    if (!real_get_uri) real_get_uri = dlsym(RTLD_NEXT, "webkit_uri_scheme_request_get_uri");
    const char* uri = real_get_uri(request);
    // Keeps what follows the last slash: an address ending in "/fonts/a.woff2" gives "a.woff2".
    // Without an address or a slash the step shows "?". snprintf cuts names too long for the
    // buffer.
    const char* name = uri ? strrchr(uri, '/') : NULL;
    char step[160];
    snprintf(step, sizeof step, "%s %s", what, name ? name + 1 : "?");
    note(step);
}

// The host reads the address first thing when a request arrives.
static void arrived(WebKitURISchemeRequest* request) {
    // The host may read both address and path of one request; comparing with the previous request
    // keeps that to one line. The pointer is only compared, never followed, as no reference is
    // held. It is set before note_request runs.
    static WebKitURISchemeRequest* last;
    if (request == last) return;
    last = request;
    note_request("asked", request);
}

const gchar* webkit_uri_scheme_request_get_uri(WebKitURISchemeRequest* request) {
    REAL(webkit_uri_scheme_request_get_uri);
    arrived(request);
    return real_webkit_uri_scheme_request_get_uri(request);
}

const gchar* webkit_uri_scheme_request_get_path(WebKitURISchemeRequest* request) {
    REAL(webkit_uri_scheme_request_get_path);
    arrived(request);
    return real_webkit_uri_scheme_request_get_path(request);
}

void webkit_uri_scheme_request_finish_with_response(WebKitURISchemeRequest* request, WebKitURISchemeResponse* response) {
    REAL(webkit_uri_scheme_request_finish_with_response);
    // Noted as the host hands the response over; the engine reads the body after that.
    note_request("answered", request);
    real_webkit_uri_scheme_request_finish_with_response(request, response);
}
