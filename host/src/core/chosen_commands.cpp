/*
 * Connects the page to the files the host remembers: one command tells it the newest choice, the
 * other copies a range of such a file into the running save. save_copy checks its arguments on the
 * calling thread, then reads the file on the pool and hands the bytes to the session, whose
 * callback sends the answer. The handlers hold plain pointers, so sessions, choices and pool must
 * outlive every call made through the table.
 */
#include "core/chosen_commands.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "core/command_args.h"
#include "core/host_texts.h"
#include "core/pooled_reply.h"

namespace merkalo {

void register_chosen_commands(CommandTable& table, SaveSessions& sessions, ChosenFiles& chosen,
                              WorkerPool& pool) {
    SaveSessions* s = &sessions;
    ChosenFiles* c = &chosen;
    WorkerPool* p = &pool;
    // A saved project holds the page's photos: the next save can copy them from it.
    sessions.keep_saved_projects([c](ChosenFile saved) { c->add({std::move(saved)}); });

    table.add("chosen_files", {1 << 10, [c](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(CommandReply::error(std::string(texts::main_window_only)));
                  // A choice the page cannot take in stays with the window that asked.
                  reply(CommandReply::value(c->take_newest()));
              }});

    table.add("save_copy", {1 << 10, [s, c, p](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(CommandReply::error(std::string(texts::main_window_only)));
                  std::uint32_t choice = 0;
                  std::uint64_t index = 0, offset = 0, length = 0, at = 0;
                  try {
                      ArgumentReader args("save_copy", call);
                      choice = args.u32("choice");
                      index = args.u64("index");
                      offset = args.u64("offset");
                      length = args.u64("length");
                      at = args.u64("at");
                  } catch (const ArgumentError&) {
                      // Its place in the file stays empty: the session cannot go on.
                      return post_work(*p, std::move(reply), texts::save_interrupted, [s] { return s->refuse_oversized_block(); });
                  }
                  // Checked before read_unchanged sizes a buffer by it. A bad length ends the save
                  // just as unreadable arguments do, since the block would be missing either way.
                  if (length == 0 || length > kMaxSaveBlock) {
                      return post_work(*p, std::move(reply), texts::save_interrupted, [s] { return s->refuse_oversized_block(); });
                  }
                  // Shared because three paths can answer: the failed read, the session's callback
                  // and the catch below.
                  auto once = std::make_shared<OnceReply>(std::move(reply), texts::save_interrupted);
                  p->post([s, c, once, choice, index, offset, length, at] {
                      try {
                          // A copy, so the entry may be forgotten by a later add while this read
                          // goes on.
                          auto file = c->find(choice, index);
                          auto bytes = file ? read_unchanged(*file, offset, length) : std::nullopt;
                          // Sent before the session hears of the block, so its place is still free
                          // for the page's own bytes.
                          if (!bytes) return once->send(CommandReply::value(false));
                          s->chunk_at(at, std::move(*bytes), [once](CommandReply r) {
                              // The session's JSON answer becomes a plain true; any other reply,
                              // such as an error text, passes through unchanged.
                              once->send(r.kind == CommandReply::Kind::Json ? CommandReply::value(true) : std::move(r));
                          });
                      } catch (...) {
                          once->interrupt();
                      }
                  });
              }});
}

}  // namespace merkalo
