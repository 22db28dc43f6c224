/*
 * Checks an operation's name against a fixed list and words the refusals in German. The functions
 * keep no state and answer from their arguments alone, so a new operation is refused until its
 * name is listed here.
 */
#include "core/permissions.h"

#include <array>

#include "core/bridge_protocol.h"

namespace merkalo {
namespace {

// The count is part of the type: one name more without raising it does not compile, while a count
// too high fills the rest with empty names, and an empty operation would then match.
constexpr std::array<std::string_view, 30> permitted = {
    "save_begin", "save_chunk", "save_copy", "save_finish", "save_abort", "saved_open", "saved_show",
    "chosen_files", "drop_read",
    "project_opened", "current_file_name", "current_file_forget", "window_title",
    "recovery_status", "recovery_photo_begin", "recovery_photo", "recovery_photo_end", "recovery_write",
    "recovery_read", "recovery_read_photo", "recovery_discard", "recovery_set_aside",
    "export_begin", "export_photo", "export_block", "export_photo_end", "export_finish", "export_abort",
    bridge::event_listen, bridge::window_destroy,
};

std::string in_quotes(std::string_view name) { return "„" + std::string(name) + "“"; }

}  // namespace

bool operation_permitted(std::string_view operation) {
    // Whole names are compared, case included: "save_begin" passes, "save" and "Save_begin" do
    // not.
    for (auto name : permitted)
        if (name == operation) return true;
    return false;
}

std::string refusal_not_permitted(std::string_view operation) {
    return "Der Vorgang " + in_quotes(operation) + " ist nicht erlaubt.";
}

std::string refusal_unknown_command(std::string_view name) {
    return "Unbekannter Befehl " + in_quotes(name) + ".";
}

std::string refusal_foreign_content() {
    return "Nur die Seiten des Programms dürfen Befehle aufrufen.";
}

std::string refusal_not_main_window(std::string_view operation) {
    return "Der Vorgang " + in_quotes(operation) + " ist nur im Hauptfenster erlaubt.";
}

std::string refusal_bad_request() { return "Ungültige Anfrage an das Programm."; }

}  // namespace merkalo
