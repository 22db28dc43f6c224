#pragma once
// The host's German texts that more than one of its parts answers, each written once.
#include <string_view>

namespace merkalo::texts {

// Saving, and reading dropped or handed files, from any window but the main one.
inline constexpr std::string_view main_window_only = "Speichern ist nur im Hauptfenster möglich.";
// Followed by the system's description of the error.
inline constexpr std::string_view save_failed = "Speichern fehlgeschlagen: ";
// The work of a save command could not run, or the program is ending.
inline constexpr std::string_view save_interrupted = "Speichern unterbrochen. Bitte versuchen Sie es erneut.";
// A block of a save or of the recovery copy that is empty or too large.
inline constexpr std::string_view bad_block = "Ungültiger Datenblock.";

}  // namespace merkalo::texts
