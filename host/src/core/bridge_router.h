#pragma once
// The bridge's own checks for one request to the ipc scheme, in their fixed order:
// method, the caller's content, the permission table, then the command table.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/command.h"

namespace merkalo {

struct IpcRequest {
    std::string_view method;    // "POST", or "OPTIONS" for a CORS preflight
    std::string_view path;      // "/drop_read"
    std::string_view origin;    // the Origin header, empty when absent
    std::string_view page_uri;  // the address of the page in the calling web view
    bool from_main_window = false;
};

struct IpcRoute {
    enum class Kind {
        Preflight,  // answer the CORS preflight, nothing else
        Refused,    // the bridge refuses; `refusal` is its text
        Builtin,    // event_listen or window_destroy, handled by the shell itself
        Command,    // a host command; `command` is its entry
    };
    Kind kind = Kind::Refused;
    std::string operation;
    const CommandSpec* command = nullptr;
    std::string refusal;
};

IpcRoute route_ipc_request(const IpcRequest& request, const CommandTable& commands);

// A body the page withheld (see bridge::withheld_length_header) is refused without reading
// when its declared length passes the command's limit; any other value counts for nothing.
bool withheld_over_limit(std::string_view declared_length, std::size_t limit);

// Which ipc response the headers are for: a command's answer, or the preflight's.
enum class IpcResponse { answer, preflight };

// Headers for every ipc response; the preflight answer adds what it grants.
std::vector<std::pair<std::string, std::string>> ipc_response_headers(IpcResponse response);

}  // namespace merkalo
