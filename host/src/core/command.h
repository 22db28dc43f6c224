#pragma once
// What passes between the bridge and a host command. Knows nothing of the toolkit.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/body_bytes.h"

namespace merkalo {

// How the body of a call arrived: a JSON text, or raw bytes (application/octet-stream).
enum class BodyKind { Json, Raw };

struct CommandCall {
    std::string name;               // command name, e.g. "save_chunk"
    bool from_main_window = false;  // the calling web view is the main window's
    BodyKind body_kind = BodyKind::Json;
    BodyBytes body;                  // the body as received (empty when over the limit)
    bool body_over_limit = false;    // more bytes arrived than the command's body limit; none were kept
    std::string block_offset;        // bridge::block_offset_header as sent, empty when absent
};

struct CommandReply {
    enum class Kind {
        Json,     // success with a JSON value (null, true, false, ...)
        Bytes,    // success with raw bytes
        Error,    // the command's German error text, shown to the user
        Refused,  // the bridge itself refused the call (not a command error)
    };
    Kind kind = Kind::Json;
    nlohmann::json json;
    std::vector<std::uint8_t> bytes;
    std::string text;
    // Kept, by whoever holds `bytes`, for as long as they are held: a command's count of the
    // bytes its answers hold at once ends only when the bytes are gone.
    std::shared_ptr<void> hold;

    static CommandReply value(nlohmann::json v) { return {Kind::Json, std::move(v), {}, {}, {}}; }
    static CommandReply raw(std::vector<std::uint8_t> b, std::shared_ptr<void> hold = {}) {
        return {Kind::Bytes, nullptr, std::move(b), {}, std::move(hold)};
    }
    static CommandReply error(std::string t) { return {Kind::Error, nullptr, {}, std::move(t), {}}; }
    static CommandReply refused(std::string t) { return {Kind::Refused, nullptr, {}, std::move(t), {}}; }
};

// Called exactly once per call, from any thread; the shell finishes the request on its main thread.
using ReplyFn = std::function<void(CommandReply)>;

// The pool for blocking work. Commands never run their work on the main thread.
class WorkerPool {
public:
    virtual ~WorkerPool() = default;
    virtual void post(std::function<void()> work) = 0;
};

// One host command. `run` is called on the main thread once the body has been read; it must
// not block: the arrival checks are cheap, and the work goes to the WorkerPool.
struct CommandSpec {
    std::size_t max_body = 1 << 20;  // bytes the shell reads at most; beyond, body_over_limit is set
    std::function<void(CommandCall, ReplyFn)> run;
};

// The command handler: exact name match; a name outside the table is refused by the caller.
class CommandTable {
public:
    void add(std::string name, CommandSpec spec) { commands_[std::move(name)] = std::move(spec); }
    const CommandSpec* find(std::string_view name) const {
        auto it = commands_.find(name);
        return it == commands_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, CommandSpec, std::less<>> commands_;
};

}  // namespace merkalo
