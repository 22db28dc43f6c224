/*
 * Registers two commands that pass the last saved file to the desktop. Both refuse, in this order,
 * a call from another window, a call with arguments and a call when no saved file is on record;
 * otherwise the launcher's result, delivered through a callback, becomes the reply. The handlers
 * keep bare pointers to `last` and `launcher`, so both objects must outlive the registered
 * commands.
 */
#include "core/saved_file_commands.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/command_args.h"
#include "core/save_kind.h"

namespace merkalo {
namespace {

constexpr std::string_view kMainWindowOnly = "Gespeicherte Dateien lassen sich nur im Hauptfenster öffnen.";
constexpr std::string_view kNothingSaved = "Es wurde noch keine Datei gespeichert.";
constexpr std::string_view kNoPdf = "Öffnen ist nur für ein gespeichertes PDF möglich.";
constexpr std::string_view kNotOpened = "Das PDF ließ sich nicht öffnen. Bitte öffnen Sie es im Dateimanager.";
constexpr std::string_view kNotShown = "Der Ordner ließ sich nicht anzeigen.";

CommandReply refuse(std::string_view text) { return CommandReply::error(std::string(text)); }

// The commands take no arguments: the reason when the call brings any.
std::optional<std::string> arguments_refused(const CommandCall& call) {
    // The reader reports an unexpected argument by throwing; turning that into a text lets the
    // handlers answer it like their other refusals.
    try {
        ArgumentReader(call.name, call).no_others({});
    } catch (const ArgumentError& e) {
        return e.what();
    }
    return std::nullopt;
}

// The launcher's answer as the command's reply.
DesktopLauncher::Done reply_with(ReplyFn reply, std::string_view failure) {
    // The callback owns the reply, but `failure` stays a view: it must point at text that outlives
    // the callback, as the constants above do.
    return [reply = std::move(reply), failure](bool launched) {
        reply(launched ? CommandReply::value(nullptr) : refuse(failure));
    };
}

}  // namespace

void register_saved_file_commands(CommandTable& table, const LastSaved& last, DesktopLauncher& launcher) {
    const LastSaved* saved = &last;
    DesktopLauncher* desktop = &launcher;

    table.add("saved_open", {1 << 10, [saved, desktop](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(kMainWindowOnly));
                  if (auto refused = arguments_refused(call)) return reply(CommandReply::error(*refused));
                  auto file = saved->get();
                  if (!file) return reply(refuse(kNothingSaved));
                  // A project would open in this program again, beside the one in the window.
                  if (file->kind != SaveKind::Pdf) return reply(refuse(kNoPdf));
                  // The reply is moved away only here, after the last check, because every refusal
                  // above still needs it.
                  desktop->open_file(file->path, reply_with(std::move(reply), kNotOpened));
              }});

    table.add("saved_show", {1 << 10, [saved, desktop](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(kMainWindowOnly));
                  if (auto refused = arguments_refused(call)) return reply(CommandReply::error(*refused));
                  auto file = saved->get();
                  if (!file) return reply(refuse(kNothingSaved));
                  // No check of the kind here: showing the folder does not open the file, so a
                  // project is accepted too.
                  desktop->show_in_folder(file->path, reply_with(std::move(reply), kNotShown));
              }});
}

}  // namespace merkalo
