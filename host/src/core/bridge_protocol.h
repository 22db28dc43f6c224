#pragma once
// The wire form of the command bridge, shared by every shell: where the interface is served
// from, where commands go, and how a reply is told apart on the page's side.
#include <string_view>

namespace merkalo::bridge {

// The interface's pages: interface_scheme://interface_host/<path>.
inline constexpr std::string_view interface_scheme = "merkalo";
inline constexpr std::string_view interface_host = "app";
inline constexpr std::string_view interface_origin = "merkalo://app";
inline constexpr std::string_view interface_root = "merkalo://app/";
inline constexpr std::string_view entry_page = "merkalo://app/index.html";

// Commands: POST ipc_base + <operation>, JSON or raw body.
inline constexpr std::string_view ipc_scheme = "ipc";
inline constexpr std::string_view ipc_base = "ipc://localhost/";
// The further connect-src address besides the bare scheme.
inline constexpr std::string_view ipc_address = "ipc://localhost";

inline constexpr std::string_view json_type = "application/json";
inline constexpr std::string_view raw_type = "application/octet-stream";
inline constexpr std::string_view text_type = "text/plain; charset=utf-8";
// Sent instead of a raw body larger than any command takes: the body's length in decimal.
// The page keeps the bytes, so the engine never copies them into the host.
inline constexpr std::string_view withheld_length_header = "X-Withheld-Length";
// Where a raw block belongs in the file being written, in decimal: several blocks may then be
// on their way at once.
inline constexpr std::string_view block_offset_header = "X-Block-Offset";

// Reply status: success (JSON or raw by Content-Type), a command's German text (the page
// rejects with the string), a refusal of the bridge itself (the page rejects with an Error).
inline constexpr int status_ok = 200;
inline constexpr int status_no_content = 204;
inline constexpr int status_command_error = 400;
inline constexpr int status_refused = 403;

// Operations of the bridge itself, next to the host commands.
inline constexpr std::string_view event_listen = "event_listen";
inline constexpr std::string_view window_destroy = "window_destroy";
// The event through which a close request reaches the page.
inline constexpr std::string_view close_requested_event = "close-requested";
// Sent once, on subscribing, to a page the host loaded in place of one whose web process ended.
inline constexpr std::string_view interface_restarted_event = "interface-restarted";

}  // namespace merkalo::bridge
