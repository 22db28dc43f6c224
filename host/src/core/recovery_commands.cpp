/*
 * Registers the commands through which the page writes, reads and discards the recovery copy. Each
 * handler checks the window and the shape of the request on the calling thread and answers a
 * refusal there; work on the store goes to the pool through post_work, which sends its result or
 * the interruption text. A photo travels as a sequence of calls: begin with its size, raw pieces,
 * then end.
 */
#include "core/recovery_commands.h"
#include "core/host_texts.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "core/pooled_reply.h"

namespace merkalo {

namespace {

constexpr std::string_view kMainWindowOnly = "Die Wiederherstellung ist nur im Hauptfenster möglich.";
constexpr std::string_view kBadRequest = "Ungültige Anfrage zur Wiederherstellung.";
constexpr std::string_view kNotBinary = "Die Daten wurden nicht als Binärdaten übertragen.";
constexpr std::string_view kInterrupted = "Die Wiederherstellungskopie wurde unterbrochen.";

CommandReply refuse(std::string_view text) { return CommandReply::error(std::string(text)); }

// The JSON object of the call with exactly the named members, or nothing.
std::optional<nlohmann::json> object_with(const CommandCall& call, std::initializer_list<std::string_view> members) {
    // An oversized body is turned away before any parsing.
    if (call.body_kind != BodyKind::Json || call.body_over_limit) return std::nullopt;
    // With exceptions switched off, malformed text gives a discarded value, which the object test
    // below rejects.
    auto body = nlohmann::json::parse(call.body.begin(), call.body.end(), nullptr, false);
    // Equal size plus every name present means exactly these members: for {"size"}, an object with
    // "size" and one more has 2 members against 1 and is refused.
    if (!body.is_object() || body.size() != members.size()) return std::nullopt;
    for (auto name : members)
        if (!body.contains(name)) return std::nullopt;
    return body;
}

std::optional<std::uint64_t> whole_number(const nlohmann::json& value) {
    // Accepts 5, but not -1, 5.0 or "5", so the conversion below cannot lose a sign or a fraction.
    if (!value.is_number_unsigned()) return std::nullopt;
    return value.get<std::uint64_t>();
}

// A command whose request is an empty object.
void add_plain(CommandTable& table, const char* name, WorkerPool* pool, std::function<CommandReply()> work) {
    table.add(name, {1 << 10, [pool, work = std::move(work)](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(kMainWindowOnly));
                  if (!object_with(call, {})) return reply(refuse(kBadRequest));
                  // Passes a copy of `work`, since the same handler serves later calls too.
                  post_work(*pool, std::move(reply), kInterrupted, work);
              }});
}

}  // namespace

void register_recovery_commands(CommandTable& table, RecoveryStore& store, WorkerPool& pool) {
    // The handlers and their queued work copy these pointers, so the store and the pool must
    // outlive both.
    RecoveryStore* s = &store;
    WorkerPool* p = &pool;

    add_plain(table, "recovery_status", p, [s] { return s->status(); });
    add_plain(table, "recovery_photo_end", p, [s] { return s->end_photo(); });
    add_plain(table, "recovery_read", p, [s] { return s->read_description(); });
    add_plain(table, "recovery_set_aside", p, [s] { return s->set_aside(); });

    table.add("recovery_photo_begin", {1 << 10, [s, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(kMainWindowOnly));
                  auto body = object_with(call, {"size"});
                  auto size = body ? whole_number((*body)["size"]) : std::nullopt;
                  if (!size) return reply(refuse(kBadRequest));
                  // The size is captured by value, because the parsed body is gone once the
                  // handler returns.
                  post_work(*p, std::move(reply), kInterrupted, [s, size = *size] { return s->begin_photo(size); });
              }});

    table.add("recovery_photo", {kMaxRecoveryPiece, [s, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(kMainWindowOnly));
                  if (call.body_kind != BodyKind::Raw) return reply(refuse(kNotBinary));
                  // Unlike the refusals above, this one also changes the store: a block of the
                  // photo is missing, so the photo is aborted. That runs on the pool like other
                  // store work, and the page gets the refusal afterwards.
                  if (call.body_over_limit) {
                      return post_work(*p, std::move(reply), kInterrupted, [s] {
                          s->abort_photo();
                          return refuse(texts::bad_block);
                      });
                  }
                  // The work owns the bytes; the span only views them and is valid while the work
                  // exists.
                  post_work(*p, std::move(reply), kInterrupted, [s, piece = std::move(call.body)] {
                      return s->photo_piece(std::span<const std::uint8_t>(piece));
                  });
              }});

    table.add("recovery_write", {kMaxRecoveryDescription, [s, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(kMainWindowOnly));
                  if (call.body_kind != BodyKind::Raw) return reply(refuse(kNotBinary));
                  // Answered without reaching the store, so what it holds stays as it was.
                  if (call.body_over_limit) return reply(refuse(kBadRequest));
                  post_work(*p, std::move(reply), kInterrupted, [s, json = std::move(call.body)] {
                      return s->write_description(std::span<const std::uint8_t>(json));
                  });
              }});

    table.add("recovery_read_photo", {1 << 10, [s, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(kMainWindowOnly));
                  auto body = object_with(call, {"sha256", "offset"});
                  if (!body || !(*body)["sha256"].is_string()) return reply(refuse(kBadRequest));
                  auto offset = whole_number((*body)["offset"]);
                  if (!offset) return reply(refuse(kBadRequest));
                  // The hash is copied out as a string of its own, as the JSON object does not
                  // live until the work runs.
                  post_work(*p, std::move(reply), kInterrupted, [s, sha = (*body)["sha256"].get<std::string>(), at = *offset] {
                      return s->read_photo(sha, at);
                  });
              }});

    table.add("recovery_discard", {1 << 10, [s, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(kMainWindowOnly));
                  auto body = object_with(call, {"keep_photos"});
                  // Only a real true or false counts; 1, "true" or null is refused, so deleting
                  // photos takes an explicit false.
                  if (!body || !(*body)["keep_photos"].is_boolean()) return reply(refuse(kBadRequest));
                  RecoveryPhotos photos = (*body)["keep_photos"].get<bool>() ? RecoveryPhotos::Keep : RecoveryPhotos::Delete;
                  post_work(*p, std::move(reply), kInterrupted, [s, photos] { return s->discard(photos); });
              }});
}

}  // namespace merkalo
