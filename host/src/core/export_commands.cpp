/*
 * Connects the page's export commands to one shared ExportSessions. Each handler checks the window
 * and the shape of the body at once, then posts the session call to the worker pool, whose result
 * becomes the reply. An export runs from export_begin through the photos to export_finish or
 * export_abort; a photo's bytes come either from a file the host already knows or from the page as
 * raw blocks closed by export_photo_end.
 */
#include "core/export_commands.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/command_args.h"
#include "core/host_texts.h"
#include "core/pooled_reply.h"

namespace merkalo {

namespace {

constexpr std::string_view kBadRequest = "Ungültige Exportanfrage.";
constexpr std::string_view kNotBinary = "Die Dateidaten wurden nicht als Binärdaten übertragen.";

CommandReply refuse(std::string_view text) { return CommandReply::error(std::string(text)); }

// Parsing runs with exceptions off: malformed JSON yields a discarded value, which is no object,
// so it is refused just like "[]" or {"a":1}. A body over the limit is refused before it is
// parsed.
bool empty_object(const CommandCall& call) {
    if (call.body_kind != BodyKind::Json || call.body_over_limit) return false;
    auto body = nlohmann::json::parse(call.body.begin(), call.body.end(), nullptr, false);
    return body.is_object() && body.empty();
}

}  // namespace

void register_export_commands(CommandTable& table, ExportSessions& exports, FolderDialog& dialog, ChosenFiles& chosen,
                              WorkerPool& pool) {
    // The handlers and the work they post hold these bare pointers, so all four objects must
    // outlive the table's handlers and any work still in the pool.
    ExportSessions* e = &exports;
    FolderDialog* d = &dialog;
    ChosenFiles* c = &chosen;
    WorkerPool* p = &pool;

    // The number is the command's body limit: 1 << 10 is 1024 bytes, ample for an empty object,
    // while export_photo gets 4096 for its fields.
    table.add("export_begin", {1 << 10, [e, d, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(texts::main_window_only));
                  if (!empty_object(call)) return reply(refuse(kBadRequest));
                  post_work(*p, std::move(reply), texts::save_interrupted, [e, d] { return e->begin(*d); });
              }});

    table.add("export_photo", {1 << 12, [e, c, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(texts::main_window_only));
                  std::string name, fingerprint;
                  std::uint64_t size = 0;
                  // Where the page says the photo's bytes lie in a file the host knows.
                  struct Place {
                      std::uint32_t choice;
                      std::uint64_t index, offset;
                  };
                  std::optional<Place> place;
                  try {
                      ArgumentReader args("export_photo", call);
                      args.no_others({"name", "size", "fingerprint", "choice", "index", "offset"});
                      name = args.text("name");
                      size = args.u64("size");
                      fingerprint = args.text("fingerprint");
                      // `choice` decides whether a place is given at all; `index` or `offset`
                      // without it are accepted but not used.
                      if (args.has("choice")) place = Place{args.u32("choice"), args.u64("index"), args.u64("offset")};
                  } catch (const ArgumentError& error) {
                      return reply(CommandReply::refused(error.what()));
                  }
                  // The fields are captured by value, because the handler has returned by the time
                  // the work runs.
                  post_work(*p, std::move(reply), texts::save_interrupted, [e, c, name, size, fingerprint, place] {
                      std::optional<ExportSource> source;
                      // The choice is looked up only when the work runs. If the host does not know
                      // it, `source` stays empty and the photo is announced without a file to copy
                      // from.
                      if (place)
                          if (auto file = c->find(place->choice, place->index)) source = ExportSource{*file, place->offset};
                      return e->photo(name, size, fingerprint, std::move(source));
                  });
              }});

    table.add("export_block", {kMaxExportPhoto, [e, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(texts::main_window_only));
                  if (call.body_kind != BodyKind::Raw) return reply(refuse(kNotBinary));
                  // An oversized block ends the whole export, not just this photo: the session is
                  // aborted on the pool, and the page gets the bad-block text instead of abort's
                  // own reply.
                  if (call.body_over_limit) return post_work(*p, std::move(reply), texts::save_interrupted, [e] {
                      e->abort();
                      return refuse(texts::bad_block);
                  });
                  // The bytes move into the closure because the span only points at them; they
                  // have to live until block() returns.
                  post_work(*p, std::move(reply), texts::save_interrupted,
                            [e, block = std::move(call.body)] { return e->block(std::span<const std::uint8_t>(block)); });
              }});

    table.add("export_photo_end", {1 << 10, [e, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(texts::main_window_only));
                  if (!empty_object(call)) return reply(refuse(kBadRequest));
                  post_work(*p, std::move(reply), texts::save_interrupted, [e] { return e->photo_end(); });
              }});

    table.add("export_finish", {1 << 10, [e, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(texts::main_window_only));
                  if (!empty_object(call)) return reply(refuse(kBadRequest));
                  post_work(*p, std::move(reply), texts::save_interrupted, [e] { return e->finish(); });
              }});

    // Abort takes the same way through the pool as the other steps, so the handler itself does not
    // wait for the session.
    table.add("export_abort", {1 << 10, [e, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(texts::main_window_only));
                  if (!empty_object(call)) return reply(refuse(kBadRequest));
                  post_work(*p, std::move(reply), texts::save_interrupted, [e] { return e->abort(); });
              }});
}

}  // namespace merkalo
