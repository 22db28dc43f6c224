#include "core/saved_file_commands.h"

#include <memory>
#include <string_view>
#include <utility>

#include "core/save_kind.h"

namespace merkalo {
namespace {

constexpr std::string_view kMainWindowOnly = "Gespeicherte Dateien lassen sich nur im Hauptfenster öffnen.";
constexpr std::string_view kBadRequest = "Ungültige Anfrage an das Programm.";
constexpr std::string_view kNothingSaved = "Es wurde noch keine Datei gespeichert.";
constexpr std::string_view kNoPdf = "Öffnen ist nur für ein gespeichertes PDF möglich.";
constexpr std::string_view kNotOpened = "Das PDF ließ sich nicht öffnen. Bitte öffnen Sie es im Dateimanager.";
constexpr std::string_view kNotShown = "Der Ordner ließ sich nicht anzeigen.";

CommandReply refuse(std::string_view text) { return CommandReply::error(std::string(text)); }

bool empty_object(const CommandCall& call) {
    if (call.body_kind != BodyKind::Json || call.body_over_limit) return false;
    auto body = nlohmann::json::parse(call.body.begin(), call.body.end(), nullptr, false);
    return !body.is_discarded() && body.is_object() && body.empty();
}

// The launcher's answer as the command's reply.
DesktopLauncher::Done reply_with(ReplyFn reply, std::string_view failure) {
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
                  if (!empty_object(call)) return reply(refuse(kBadRequest));
                  auto file = saved->get();
                  if (!file) return reply(refuse(kNothingSaved));
                  // A project would open in this program again, beside the one in the window.
                  if (file->kind != SaveKind::Pdf) return reply(refuse(kNoPdf));
                  desktop->open_file(file->path, reply_with(std::move(reply), kNotOpened));
              }});

    table.add("saved_show", {1 << 10, [saved, desktop](CommandCall call, ReplyFn reply) {
                  if (!call.from_main_window) return reply(refuse(kMainWindowOnly));
                  if (!empty_object(call)) return reply(refuse(kBadRequest));
                  auto file = saved->get();
                  if (!file) return reply(refuse(kNothingSaved));
                  desktop->show_in_folder(file->path, reply_with(std::move(reply), kNotShown));
              }});
}

}  // namespace merkalo
