#pragma once
// The GTK + WebKitGTK application shell: the web context that serves the interface and carries
// the command bridge, and the windows showing the interface. Main thread only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/chosen_files.h"
#include "core/command.h"
#include "core/drop_batches.h"
#include "shell/glib_handles.h"

namespace merkalo {

struct ShellOptions {
    // Website data (the page's local storage) lives here; empty: nothing is kept (tests).
    std::string data_directory;
    std::string cache_directory;
};

// The folders the application keeps its website data in, named by the application identifier.
ShellOptions default_shell_options();

class Shell {
public:
    // `drops` keeps what the drop relay and the file handover announce, for the read commands;
    // `chosen` what the user chose in the Open dialog, for saving.
    Shell(const CommandTable& commands, DropBatches& drops, ChosenFiles& chosen, ShellOptions options);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Creates a window showing the interface's entry page. The window labelled "main" is the
    // main window; the application creates no other (tests do).
    GtkWindow* open_window(const std::string& label);
    // The host's own load of the entry page into a view showing the interface (at start, or
    // again after its web process ended): the only navigation such a view accepts.
    void load_entry_page(WebKitWebView* view);

    GtkWindow* main_window() const;
    WebKitWebView* main_view() const;
    GtkWindow* window_of(WebKitWebView* view) const;
    bool subscribed(WebKitWebView* view, std::string_view event) const;

    // Delivers a host event to the page in `view` when it has subscribed to it.
    void emit(WebKitWebView* view, std::string_view event, const nlohmann::json& payload);

    // Called once the main window is gone (the application then ends).
    void on_main_window_gone(std::function<void()> callback) { main_gone_ = std::move(callback); }
    // Called each time a page has subscribed to a host event.
    void on_subscribed(std::function<void(WebKitWebView*, std::string_view)> callback) {
        subscribed_ = std::move(callback);
    }

    WebKitWebContext* context() const { return context_.get(); }
    // Expires when the shell is gone.
    std::weak_ptr<int> lifetime() const { return alive_; }
    const CommandTable& commands() const { return commands_; }
    DropBatches& drops() const { return drops_; }

    struct Window {
        Shell* shell;
        std::string label;
        GtkWindow* window;
        WebKitWebView* view;
        bool interface_only;
        bool entry_load_permitted = false;  // set by load_entry_page, used up by the next navigation
        std::set<std::string, std::less<>> events;  // host events the page subscribed to
        // The interface was loaded again after its web process ended; the page hears of it once.
        bool restarted = false;
    };
    Window* find(WebKitWebView* view) const;
    enum class WindowPages {
        InterfaceOnly,
        Any,  // other content too (tests)
    };
    // A hidden window with a web view configured like the interface's (bridge, settings,
    // policies) that loads nothing.
    Window* create_window(const std::string& label, WindowPages pages);  // gtk_window.cpp

    // Bridge operations of its own (webkit_bridge.cpp).
    void subscribe(WebKitWebView* view, std::string event);
    void destroy_window_later(WebKitWebView* view);

private:
    void register_schemes();                              // webkit_schemes.cpp
    WebKitWebView* create_view();                        // webkit_view.cpp
    void forget(Window* window);

    const CommandTable& commands_;
    DropBatches& drops_;
    ChosenFiles& chosen_;
    GObjectPtr<WebKitWebContext> context_;
    GObjectPtr<WebKitUserContentManager> content_;
    std::vector<std::unique_ptr<Window>> windows_;
    std::function<void()> main_gone_;
    std::function<void(WebKitWebView*, std::string_view)> subscribed_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for callbacks that may outlive the shell
};

}  // namespace merkalo
