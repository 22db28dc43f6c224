/*
 * Sorts a bridge request into one of four outcomes without running anything; the caller acts on
 * the returned route. The first check that fails ends the chain and puts its own text into the
 * route. The length test and the response headers stand apart and depend on their arguments alone.
 */
#include "core/bridge_router.h"

#include "core/bridge_protocol.h"
#include "core/permissions.h"

namespace merkalo {
namespace {

IpcRoute refuse(std::string operation, std::string text) {
    IpcRoute route;
    route.kind = IpcRoute::Kind::Refused;
    route.operation = std::move(operation);
    route.refusal = std::move(text);
    return route;
}

bool is_interface_page(std::string_view uri) { return uri.starts_with(bridge::interface_root); }

}  // namespace

IpcRoute route_ipc_request(const IpcRequest& request, const CommandTable& commands) {
    if (request.method == "OPTIONS") return {IpcRoute::Kind::Preflight, {}, nullptr, {}};

    std::string operation(request.path.starts_with('/') ? request.path.substr(1) : request.path);
    if (request.method != "POST") return refuse(operation, refusal_bad_request());
    // Both the page shown in the web view and the page that sent the request must be ours.
    if (request.origin != bridge::interface_origin || !is_interface_page(request.page_uri))
        return refuse(operation, refusal_foreign_content());
    if (!operation_permitted(operation)) return refuse(operation, refusal_not_permitted(operation));

    // Matched before the table lookup, so a command registered under one of these two names would
    // not be reached.
    if (operation == bridge::event_listen || operation == bridge::window_destroy) {
        if (!request.from_main_window) return refuse(operation, refusal_not_main_window(operation));
        return {IpcRoute::Kind::Builtin, operation, nullptr, {}};
    }
    // The main-window check of a command is the command's own (it answers with its text).
    const CommandSpec* command = commands.find(operation);
    if (!command) return refuse(operation, refusal_unknown_command(operation));
    // The route points into the table, so the table must outlive it.
    return {IpcRoute::Kind::Command, operation, command, {}};
}

bool withheld_over_limit(std::string_view declared_length, std::size_t limit) {
    if (declared_length.empty() || declared_length.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    std::size_t value = 0;
    for (char c : declared_length) {
        std::size_t digit = static_cast<std::size_t>(c - '0');
        // Tests value * 10 + digit > limit without overflow; checking the digit first keeps limit
        // - digit from wrapping. With limit 100, "100" passes through 1 and 10 and is accepted,
        // while the last digit of "101" finds 10 > 99 / 10 = 9 and returns true.
        if (digit > limit || value > (limit - digit) / 10) return true;  // passed before it ends
        value = value * 10 + digit;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> ipc_response_headers(IpcResponse response) {
    std::vector<std::pair<std::string, std::string>> headers = {
        {"Access-Control-Allow-Origin", std::string(bridge::interface_origin)},
        {"Vary", "Origin"},
        {"Cache-Control", "no-store"},
    };
    if (response == IpcResponse::preflight) {
        headers.emplace_back("Access-Control-Allow-Methods", "POST");
        // A custom header missing from this list makes the engine block the page's real request,
        // so a new one must be added here too.
        headers.emplace_back("Access-Control-Allow-Headers", "Content-Type, " + std::string(bridge::withheld_length_header) +
                                                                 ", " + std::string(bridge::block_offset_header));
        headers.emplace_back("Access-Control-Max-Age", "600");
    }
    return headers;
}

}  // namespace merkalo
