// The web context and the web views that show the interface.
#include <array>
#include <utility>

#include "core/app_identity.h"
#include "core/bridge_protocol.h"
#include "core/bridge_script.h"
#include "shell/gtk_drop_relay.h"
#include "shell/gtk_file_chooser.h"
#include "shell/glib_handles.h"
#include "shell/webkit_answer_holds.h"
#include "shell/gtk_shell.h"
#include "shell/webkit_drawing_path.h"

namespace merkalo {
namespace {

std::string user_folder(const char* base) {
    GCharPtr path{g_build_filename(base, identity::identifier, nullptr)};
    return path.get();
}

// A view showing the interface loads only the entry page, and only when the host loads it
// (Shell::load_entry_page). Whatever else asks (a dropped file the page did not take, a link, a
// script going to another of the interface's files or reloading) would replace the interface
// and lose the open project without the close guard.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer shell) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            Shell::Window* window = static_cast<Shell*>(shell)->find(view);
            if (window && !window->interface_only) return FALSE;
            auto* action = webkit_navigation_policy_decision_get_navigation_action(
                WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            if (window && std::exchange(window->entry_load_permitted, false) && uri && uri == bridge::entry_page)
                return FALSE;
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            // Nothing is downloaded behind the page's back.
            if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
                return FALSE;
            webkit_policy_decision_ignore(decision);
            return TRUE;
        default:
            return FALSE;
    }
}

bool editing_action(WebKitContextMenuAction action) {
    static constexpr std::array kept = {
        WEBKIT_CONTEXT_MENU_ACTION_COPY,          WEBKIT_CONTEXT_MENU_ACTION_CUT,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE,         WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
        WEBKIT_CONTEXT_MENU_ACTION_DELETE,        WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
        WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, WEBKIT_CONTEXT_MENU_ACTION_UNICODE,
        WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,  WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
        WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
        WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
    };
    for (auto k : kept)
        if (k == action) return true;
    return false;
}

// The engine's menu offers back, reload, "open image in new window" and the like, each of which
// would leave the interface; only the editing entries stay.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    // Copies of the item list: removing an item changes the menu's own.
    using ListCopy = GlibPtr<GList, g_list_free>;
    ListCopy items(g_list_copy(webkit_context_menu_get_items(menu)));
    for (GList* it = items.get(); it; it = it->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
        if (webkit_context_menu_item_is_separator(item)) continue;
        if (!editing_action(webkit_context_menu_item_get_stock_action(item))) webkit_context_menu_remove(menu, item);
    }
    // Drop separators left at either end or twice in a row.
    bool previous_separator = true;
    items.reset(g_list_copy(webkit_context_menu_get_items(menu)));
    for (GList* it = items.get(); it; it = it->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
        bool separator = webkit_context_menu_item_is_separator(item);
        if (separator && (previous_separator || !it->next)) webkit_context_menu_remove(menu, item);
        else previous_separator = separator;
    }
    return webkit_context_menu_get_n_items(menu) == 0;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer shell) {
    // A new document starts without subscriptions.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    if (auto* window = static_cast<Shell*>(shell)->find(view)) window->events.clear();
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer shell) {
    auto* window = static_cast<Shell*>(shell)->find(view);
    if (!window) return;
    // Nobody is left to answer a close request.
    window->events.clear();
    // The window would stay frozen on what the ended process drew last; the new interface
    // says what happened and offers the recovery copy.
    if (!window->interface_only) return;
    window->restarted = true;
    static_cast<Shell*>(shell)->load_entry_page(view);
}

}  // namespace

ShellOptions default_shell_options() {
    return {user_folder(g_get_user_data_dir()), user_folder(g_get_user_cache_dir())};
}

Shell::Shell(const CommandTable& commands, DropBatches& drops, ChosenFiles& chosen, ShellOptions options)
    : commands_(commands), drops_(drops), chosen_(chosen) {
    GObjectPtr<WebKitWebsiteDataManager> data(
        options.data_directory.empty()
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", options.data_directory.c_str(),
                                              "base-cache-directory", options.cache_directory.c_str(), nullptr));
    context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
    webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The interface is German whatever the system's language: dates in form fields, number
    // formats and the engine's own texts follow this.
    const gchar* const languages[] = {"de-DE", nullptr};
    webkit_web_context_set_preferred_languages(context_.get(), languages);
    register_schemes();

    content_.reset(webkit_user_content_manager_new());
    GlibPtr<WebKitUserScript, webkit_user_script_unref> script(
        webkit_user_script_new(bridge_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content_.get(), script.get());
}

Shell::~Shell() {
    main_gone_ = nullptr;
    while (!windows_.empty()) gtk_widget_destroy(GTK_WIDGET(windows_.back()->window));
    // The content manager, then the context go with their handles.
}

void Shell::load_entry_page(WebKitWebView* view) {
    Window* window = find(view);
    if (!window) return;
    window->entry_load_permitted = true;
    webkit_web_view_load_uri(view, std::string(bridge::entry_page).c_str());
}

WebKitWebView* Shell::create_view() {
    GObjectPtr<WebKitSettings> owned_settings(webkit_settings_new());
    WebKitSettings* settings = owned_settings.get();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    choose_drawing_path(settings);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                              "user-content-manager", content_.get(), "settings", settings,
                                              nullptr));
    attach_drop_relay(*this, view);
    attach_file_chooser(view, chosen_);
    attach_answer_holds(view);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    return view;
}

}  // namespace merkalo
