/*
 * Puts the commands that save a file in blocks on the command table. Each handler refuses calls
 * from outside the main window, then checks the shape of the request, and only then hands the
 * session call to the pool. The reply moves along with that work, so a handler must not touch it
 * afterwards. Blocks without an offset are answered when the session call returns; those with one
 * are answered through a callback, possibly out of order.
 */
#include "core/save_commands.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "core/host_texts.h"
#include "core/pooled_reply.h"

namespace merkalo {

namespace {

constexpr std::string_view kBadRequest = "Ungültige Dateianfrage.";
constexpr std::string_view kKindMissing = "Dateityp fehlt.";
constexpr std::string_view kKindUnknown = "Bitte wählen Sie PDF oder Projektdatei.";
constexpr std::string_view kNotBinary = "Die Dateidaten wurden nicht als Binärdaten übertragen.";

CommandReply refuse(std::string_view text) { return CommandReply::error(std::string(text)); }

// The parsed body, or nothing when it is not JSON, is over the limit or does not parse. Any JSON
// value passes, so callers still have to test for an object.
std::optional<nlohmann::json> json_body(const CommandCall& call) {
    if (call.body_kind != BodyKind::Json || call.body_over_limit) return std::nullopt;
    auto parsed = nlohmann::json::parse(call.body.begin(), call.body.end(), nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

// Decimal digits only, no sign, no white space, within 64 bits.
std::optional<std::uint64_t> offset_of(std::string_view text) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so longer text is refused
    // unread, leading zeros included.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so the value cannot wrap. At 1844674407370955161 a further
        // digit 5 still fits, as the bound is that same number; with 6 the bound drops by one and
        // the text is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// The body must be {} itself: no body at all does not parse and is refused too.
bool empty_object(const CommandCall& call) {
    auto body = json_body(call);
    return body && body->is_object() && body->empty();
}

// Beside the kind: "name", the page's proposal (at most 4096 bytes), and "place": "current" for the
// project's own file. Nothing else.
std::optional<SaveRequest> save_request_of(const nlohmann::json& body, SaveKind kind) {
    SaveRequest request;
    request.kind = kind;
    // One unknown or ill-formed member refuses the whole request instead of being skipped. "place"
    // passes only as "current" and only for SaveKind::Merkalobilder, so in_place is never set for
    // another kind.
    for (const auto& [key, value] : body.items()) {
        if (key == "kind") continue;
        if (key == "name" && value.is_string() && value.get_ref<const std::string&>().size() <= 4096) {
            request.proposed_name = value.get<std::string>();
        } else if (key == "place" && value == "current" && kind == SaveKind::Merkalobilder) {
            request.in_place = true;
        } else {
            return std::nullopt;
        }
    }
    return request;
}

}  // namespace

void register_save_commands(CommandTable& table, SaveSessions& sessions, SaveDialog& dialog, WorkerPool& pool) {
    // The handlers capture these pointers by value, so the sessions, the dialog and the pool must
    // outlive the table's use of them.
    SaveSessions* s = &sessions;
    SaveDialog* d = &dialog;
    WorkerPool* p = &pool;

    table.add("save_begin", {1 << 20, [s, d, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(texts::main_window_only));
                  auto body = json_body(call);
                  // An empty object is a bad request; one with other members but no "kind" gets
                  // the more exact answer below.
                  if (!body || !body->is_object() || body->empty()) return reply(refuse(kBadRequest));
                  auto member = body->find("kind");
                  if (member == body->end() || !member->is_string()) return reply(refuse(kKindMissing));
                  auto kind = parse_save_kind(member->get_ref<const std::string&>());
                  if (!kind) return reply(refuse(kKindUnknown));
                  // Needs the kind already parsed, because whether "place" is allowed depends on
                  // it.
                  auto request = save_request_of(*body, *kind);
                  if (!request) return reply(refuse(kBadRequest));
                  post_work(*p, std::move(reply), texts::save_interrupted, [s, d, request = std::move(*request)] {
                      return s->begin(request, *d);
                  });
              }});

    table.add("save_chunk", {kMaxSaveBlock, [s, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(texts::main_window_only));
                  if (call.body_kind != BodyKind::Raw) return reply(refuse(kNotBinary));
                  if (call.body_over_limit) {
                      // Taking the session lock may wait for a block being written: not here.
                      return post_work(*p, std::move(reply), texts::save_interrupted, [s] { return s->refuse_oversized_block(); });
                  }
                  if (call.block_offset.empty()) {
                      return post_work(*p, std::move(reply), texts::save_interrupted, [s, block = std::move(call.body)] {
                          return s->chunk(std::span<const std::uint8_t>(block));
                      });
                  }
                  auto offset = offset_of(call.block_offset);
                  // A malformed offset such as "-1" or "12a" takes the same path as an oversized
                  // block: the session itself gives the refusal, on the pool.
                  if (!offset) {
                      return post_work(*p, std::move(reply), texts::save_interrupted, [s] { return s->refuse_oversized_block(); });
                  }
                  // Answered once written, which may be after blocks that arrive later.
                  auto once = std::make_shared<OnceReply>(std::move(reply), texts::save_interrupted);
                  // The callback may run after this job has returned, so the reply is shared
                  // between the two. If chunk_at throws, the catch answers with the interruption
                  // text instead.
                  p->post([s, once, at = *offset, block = std::move(call.body)]() mutable {
                      try {
                          s->chunk_at(at, std::move(block), [once](CommandReply r) { once->send(std::move(r)); });
                      } catch (...) {
                          once->interrupt();
                      }
                  });
              }});

    table.add("save_finish", {1 << 20, [s, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(texts::main_window_only));
                  // The command takes no arguments, and a body with any member is refused before
                  // the session is touched.
                  if (!empty_object(call)) return reply(refuse(kBadRequest));
                  post_work(*p, std::move(reply), texts::save_interrupted, [s] { return s->finish(); });
              }});

    table.add("save_abort", {1 << 20, [s, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(texts::main_window_only));
                  if (!empty_object(call)) return reply(refuse(kBadRequest));
                  post_work(*p, std::move(reply), texts::save_interrupted, [s] { return s->abort(); });
              }});
}

}  // namespace merkalo
