// The two schemes of the web context: the interface's files, and "ipc" for the command bridge.
#include <gio/gio.h>

#include <atomic>
#include <memory>
#include <utility>

#include "core/asset_table.h"
#include "core/bridge_protocol.h"
#include "core/bridge_router.h"
#include "core/command_args.h"
#include "core/content_policy.h"
#include "core/permissions.h"
#include "shell/glib_handles.h"
#include "shell/webkit_answer_holds.h"
#include "shell/gtk_shell.h"

namespace merkalo {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

const char* reason_of(int status) {
    switch (status) {
        case bridge::status_ok: return "OK";
        case bridge::status_no_content: return "No Content";
        case bridge::status_command_error: return "Bad Request";
        case bridge::status_refused: return "Forbidden";
        default: return "Error";
    }
}

// The bytes and what is kept with them (a reply's hold) go when the engine has let go of them.
GBytesPtr bytes_of(std::vector<std::uint8_t> data, std::shared_ptr<void> hold = {}) {
    struct Owned {
        std::vector<std::uint8_t> data;
        std::shared_ptr<void> hold;
    };
    auto* owned = new Owned{std::move(data), std::move(hold)};
    return GBytesPtr(g_bytes_new_with_free_func(
        owned->data.data(), owned->data.size(), [](gpointer p) { delete static_cast<Owned*>(p); }, owned));
}

GBytesPtr bytes_of(const std::string& text) { return GBytesPtr(g_bytes_new(text.data(), text.size())); }

void finish(WebKitURISchemeRequest* request, int status, const char* content_type, GBytesPtr body,
            const Headers& headers) {
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
    GObjectPtr<WebKitURISchemeResponse> owned_response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body.get()))));
    WebKitURISchemeResponse* response = owned_response.get();
    webkit_uri_scheme_response_set_status(response, status, reason_of(status));
    SoupMessageHeaders* soup = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The engine's checks (nosniff among them) read the type from the header fields.
    soup_message_headers_replace(soup, "Content-Type", content_type);
    for (const auto& [name, value] : headers) soup_message_headers_append(soup, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, soup);
    webkit_uri_scheme_response_set_content_type(response, content_type);
    webkit_uri_scheme_request_finish_with_response(request, response);
}

// ---- the interface's files ----

void on_interface_request(WebKitURISchemeRequest* request, gpointer) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::optional<ServedFile> file;
    if (uri && std::string_view(uri).starts_with(bridge::interface_root))
        file = serve_asset(webkit_uri_scheme_request_get_path(request));
    if (!file) {
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    Headers headers = {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-cache"}};
    if (file->media_type == "text/html")
        headers.emplace_back("Content-Security-Policy", embedded_content_security_policy(PolicyForm::Header));
    std::string type = file->media_type;
    finish(request, bridge::status_ok, type.c_str(), bytes_of(std::move(file->bytes)), headers);
}

// ---- the command bridge ----

void finish_ipc(WebKitURISchemeRequest* request, int status, const char* type, GBytesPtr body) {
    finish(request, status, type, std::move(body), ipc_response_headers(IpcResponse::answer));
}

void finish_reply(WebKitURISchemeRequest* request, CommandReply reply) {
    const std::string json_type(bridge::json_type), raw_type(bridge::raw_type), text_type(bridge::text_type);
    keep_until_delivered(request, reply.hold);
    switch (reply.kind) {
        case CommandReply::Kind::Json:
            finish_ipc(request, bridge::status_ok, json_type.c_str(),
                       bytes_of(reply.json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
            break;
        case CommandReply::Kind::Bytes:
            finish_ipc(request, bridge::status_ok, raw_type.c_str(), bytes_of(std::move(reply.bytes), std::move(reply.hold)));
            break;
        case CommandReply::Kind::Error:
            finish_ipc(request, bridge::status_command_error, text_type.c_str(), bytes_of(reply.text));
            break;
        case CommandReply::Kind::Refused:
            finish_ipc(request, bridge::status_refused, text_type.c_str(), bytes_of(reply.text));
            break;
    }
}

// A reply may come from any thread; the request is finished on the main thread, exactly once.
// A command that drops its reply unanswered still ends the call, as a refusal. The slot's
// reference to the request moves with the reply to the main thread: the engine's objects must
// not be released elsewhere.
struct ReplySlot {
    explicit ReplySlot(WebKitURISchemeRequest* r) : request(GObjectPtr<WebKitURISchemeRequest>::ref(r)) {}
    ~ReplySlot() {
        if (!answered.exchange(true)) post(CommandReply::refused("Der Befehl hat nicht geantwortet."));
    }
    void post(CommandReply reply) {
        struct Job {
            GObjectPtr<WebKitURISchemeRequest> request;
            CommandReply reply;
        };
        auto* job = new Job{std::move(request), std::move(reply)};
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                std::unique_ptr<Job> job(static_cast<Job*>(data));
                finish_reply(job->request.get(), std::move(job->reply));
                return G_SOURCE_REMOVE;
            },
            job, nullptr);
    }
    GObjectPtr<WebKitURISchemeRequest> request;
    std::atomic<bool> answered{false};
};

ReplyFn reply_to(WebKitURISchemeRequest* request) {
    auto slot = std::make_shared<ReplySlot>(request);
    return [slot](CommandReply reply) {
        if (!slot->answered.exchange(true)) slot->post(std::move(reply));
    };
}

class BodyReader;

// One call whose body is being read.
struct PendingCall {
    Shell* shell;
    BodyReader* reader;  // used only while the request is handed over, when the storage is taken
    std::weak_ptr<int> shell_alive;  // a body may finish arriving after its shell is gone
    GObjectPtr<WebKitURISchemeRequest> request;
    IpcRoute route;
    CommandCall call;
    GObjectPtr<GInputStream> stream;
    std::size_t limit = 0;  // the command's max_body
    std::size_t used = 0;
};

// What the ipc scheme keeps from one body to the next: the spare storage of large bodies, given
// back once they have stopped coming for a while and no block is still being written (its
// storage would come back as the spare). Lives as long as the web context's registration.
class BodyReader {
public:
    explicit BodyReader(Shell* shell) : shell_(shell) {}
    BodyReader(const BodyReader&) = delete;
    BodyReader& operator=(const BodyReader&) = delete;
    ~BodyReader() {
        if (spare_timer_) g_source_remove(spare_timer_);
    }

    Shell* shell() const { return shell_; }
    BodyBytes empty_body() const { return BodyBytes(BodyAllocator<std::uint8_t>(spare_)); }

    void large_body_arrives() {
        last_large_body_ = g_get_monotonic_time();
        if (spare_timer_) return;
        spare_timer_ = g_timeout_add_seconds(1, [](gpointer data) -> gboolean {
            auto* reader = static_cast<BodyReader*>(data);
            if (g_get_monotonic_time() - reader->last_large_body_ < spare_linger || !reader->spare_->release())
                return G_SOURCE_CONTINUE;
            reader->spare_timer_ = 0;
            return G_SOURCE_REMOVE;
        }, this);
    }

private:
    static constexpr gint64 spare_linger = 3 * G_USEC_PER_SEC;
    Shell* shell_;
    std::shared_ptr<BodySpare> spare_ = std::make_shared<BodySpare>();
    gint64 last_large_body_ = 0;
    guint spare_timer_ = 0;
};

void dispatch(std::unique_ptr<PendingCall> pending);
void read_more(std::unique_ptr<PendingCall> pending);

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(data));
    GErrorSlot error;
    gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, error.out());
    if (n < 0) {
        finish_reply(pending->request.get(), CommandReply::refused("Die Anfrage konnte nicht gelesen werden."));
        return;
    }
    pending->used += static_cast<std::size_t>(n);
    if (n == 0) {
        pending->call.body.resize(pending->used);
        dispatch(std::move(pending));
    } else if (pending->used > pending->limit) {
        // More than the command accepts: stop reading and keep none of it.
        pending->call.body_over_limit = true;
        pending->call.body = BodyBytes();
        dispatch(std::move(pending));
    } else {
        read_more(std::move(pending));
    }
}

// The storage is taken once, one byte beyond the limit to see that it was crossed, and left
// unfilled, so that fresh storage has only the pages touched that the body reaches. Each read
// asks for all the room left: the engine's stream hands over a body it holds in memory in one
// copy instead of one main-loop turn per piece.
void read_more(std::unique_ptr<PendingCall> pending) {
    BodyBytes& body = pending->call.body;
    if (body.empty()) {
        body.resize(pending->limit + 1);
        if (body.size() >= BodySpare::large) pending->reader->large_body_arrives();
    }
    std::size_t room = body.size() - pending->used;
    auto* target = body.data() + pending->used;
    GInputStream* stream = pending->stream.get();
    g_input_stream_read_async(stream, target, room, G_PRIORITY_DEFAULT, nullptr, on_read, pending.release());
}

void dispatch(std::unique_ptr<PendingCall> pending) {
    if (pending->shell_alive.expired()) {
        finish_reply(pending->request.get(), CommandReply::refused("Die Anfrage konnte nicht gelesen werden."));
        return;
    }
    Shell& shell = *pending->shell;
    WebKitURISchemeRequest* request = pending->request.get();
    if (pending->route.kind == IpcRoute::Kind::Command) {
        // Nothing may unwind into the engine; a command that fails this way is answered by
        // its reply slot as one that did not answer.
        try {
            pending->route.command->run(std::move(pending->call), reply_to(request));
        } catch (...) {
        }
        return;
    }
    // The bridge's own operations, on the main thread.
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    if (pending->route.operation == bridge::event_listen) {
        std::string event;
        try {
            event = ArgumentReader(pending->route.operation, pending->call).text("event");
        } catch (const ArgumentError& e) {
            finish_reply(request, CommandReply::refused(e.what()));
            return;
        }
        if (event.empty() || event.size() > 200) {
            finish_reply(request, CommandReply::refused(refusal_bad_request()));
            return;
        }
        shell.subscribe(view, std::move(event));
        finish_reply(request, CommandReply::value(nullptr));
    } else {
        finish_reply(request, CommandReply::value(nullptr));
        shell.destroy_window_later(view);
    }
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* reader = static_cast<BodyReader*>(data);
    Shell* shell = reader->shell();
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    remember_view(request, view);
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    const char* page = view ? webkit_web_view_get_uri(view) : nullptr;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    IpcRequest info{method ? method : "", webkit_uri_scheme_request_get_path(request), origin ? origin : "",
                    page ? page : "", view && view == shell->main_view()};
    // Only views of this shell that show the interface may reach a command.
    Shell::Window* window = view ? shell->find(view) : nullptr;
    if (!window || !window->interface_only) info.page_uri = "";

    IpcRoute route = route_ipc_request(info, shell->commands());
    if (route.kind == IpcRoute::Kind::Preflight) {
        finish(request, bridge::status_no_content, std::string(bridge::text_type).c_str(), GBytesPtr(g_bytes_new(nullptr, 0)),
               ipc_response_headers(IpcResponse::preflight));
        return;
    }
    if (route.kind == IpcRoute::Kind::Refused) {
        finish_reply(request, CommandReply::refused(route.refusal));
        return;
    }

    auto pending = std::make_unique<PendingCall>();
    pending->shell = shell;
    pending->shell_alive = shell->lifetime();
    pending->reader = reader;
    pending->call.body = reader->empty_body();
    pending->request = GObjectPtr<WebKitURISchemeRequest>::ref(request);
    pending->call.name = route.operation;
    pending->call.from_main_window = info.from_main_window;
    const char* type = headers ? soup_message_headers_get_content_type(headers, nullptr) : nullptr;
    pending->call.body_kind =
        type && std::string_view(type) == bridge::raw_type ? BodyKind::Raw : BodyKind::Json;
    pending->limit = route.command ? route.command->max_body : 4096;
    pending->route = std::move(route);
    const std::string offset_header(bridge::block_offset_header);
    if (const char* offset = headers ? soup_message_headers_get_one(headers, offset_header.c_str()) : nullptr)
        pending->call.block_offset = offset;
    const std::string withheld(bridge::withheld_length_header);
    const char* declared = headers ? soup_message_headers_get_one(headers, withheld.c_str()) : nullptr;
    if (declared && withheld_over_limit(declared, pending->limit)) {
        pending->call.body_over_limit = true;
        dispatch(std::move(pending));
        return;
    }
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (!body) {
        dispatch(std::move(pending));
        return;
    }
    pending->stream.reset(body);  // transfer full
    read_more(std::move(pending));
}

}  // namespace

void Shell::register_schemes() {
    const std::string interface_scheme(bridge::interface_scheme), ipc_scheme(bridge::ipc_scheme);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, interface_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_secure(security, ipc_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, ipc_scheme.c_str());
    webkit_web_context_register_uri_scheme(context_.get(), interface_scheme.c_str(), on_interface_request, this, nullptr);
    webkit_web_context_register_uri_scheme(context_.get(), ipc_scheme.c_str(), on_ipc_request, new BodyReader(this),
                                           [](gpointer reader) { delete static_cast<BodyReader*>(reader); });
}

}  // namespace merkalo
