// The bridge's checks of method, origin and page, then the arrival checks of the command it
// routes to, on arbitrary requests. Input: lines for method, path, Origin header, page address
// and flags ("m": from the main window, "r": raw body), then the body.
#include <set>

#include "core/bridge_protocol.h"
#include "core/bridge_router.h"
#include "core/file_read.h"
#include "core/permissions.h"
#include "core/save_commands.h"
#include "fuzz_support.h"

namespace {

using namespace merkalo;

// The work runs at once on the calling thread.
class InlinePool : public WorkerPool {
public:
    void post(std::function<void()> work) override { work(); }
};

// The user always cancels: no path, so no file is ever made.
class CancellingDialog : public SaveDialog {
public:
    SaveDialogAnswer ask(const SaveDialogRequest&) override { return {}; }
};

struct Host {
    InlinePool pool;
    CancellingDialog dialog;
    SaveSessions sessions;
    DropBatches drops;
    ChosenFiles chosen;
    CommandTable commands;
    Host() {
        register_save_commands(commands, sessions, dialog, pool);
        register_file_read(commands, pool, drops, chosen);
    }
};

// Every text a command may answer to a call that never gets past the dialog.
const std::set<std::string> command_texts = {
    "Speichern ist nur im Hauptfenster möglich.",
    "Ungültige Dateianfrage.",
    "Dateityp fehlt.",
    "Bitte wählen Sie PDF oder Projektdatei.",
    "Die Dateidaten wurden nicht als Binärdaten übertragen.",
    "Ungültiger Datenblock.",
    "Kein Speichervorgang aktiv. Bitte erneut speichern.",
    file_not_available,
    photo_not_available,
    file_piece_too_large,
};

bool known_reply(const CommandReply& reply) {
    if (reply.kind == CommandReply::Kind::Json) return reply.json.is_null() || reply.json == false;
    if (reply.kind != CommandReply::Kind::Error) return false;
    return command_texts.contains(reply.text) || reply.text.starts_with("Ungültige Angaben für „drop_read“: ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Host host;
    fuzz::Input in(data, size);
    IpcRequest request;
    request.method = in.line();
    request.path = in.line();
    request.origin = in.line();
    request.page_uri = in.line();
    auto flags = in.line();
    request.from_main_window = flags.find('m') != std::string_view::npos;
    auto body = in.rest();

    IpcRoute route = route_ipc_request(request, host.commands);
    const bool ours = request.origin == bridge::interface_origin && request.page_uri.starts_with(bridge::interface_root);
    switch (route.kind) {
        case IpcRoute::Kind::Preflight:
            FUZZ_EXPECT(request.method == "OPTIONS", "preflight only for OPTIONS");
            return 0;
        case IpcRoute::Kind::Refused:
            FUZZ_EXPECT(!route.refusal.empty(), "a refusal has its text");
            return 0;
        case IpcRoute::Kind::Builtin:
            FUZZ_EXPECT(request.method == "POST" && ours && request.from_main_window, "builtin only for the main page");
            FUZZ_EXPECT(route.operation == bridge::event_listen || route.operation == bridge::window_destroy,
                        "builtin is one of the two");
            return 0;
        case IpcRoute::Kind::Command: break;
    }
    FUZZ_EXPECT(request.method == "POST" && ours, "commands only for our pages");
    FUZZ_EXPECT(operation_permitted(route.operation), "commands only when permitted");
    FUZZ_EXPECT(route.command == host.commands.find(route.operation), "the command of that name");

    CommandCall call;
    call.name = route.operation;
    call.from_main_window = request.from_main_window;
    call.body_kind = flags.find('r') != std::string_view::npos ? BodyKind::Raw : BodyKind::Json;
    if (body.size() > route.command->max_body) call.body_over_limit = true;
    else call.body.assign(body.begin(), body.end());

    int replies = 0;
    CommandReply last;
    route.command->run(std::move(call), [&](CommandReply reply) {
        ++replies;
        last = std::move(reply);
    });
    FUZZ_EXPECT(replies == 1, "exactly one reply");
    FUZZ_EXPECT(known_reply(last), "a documented reply");
    return 0;
}
