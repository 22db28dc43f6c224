#pragma once
// Who the application is, towards the operating system and the user.

namespace merkalo::identity {

inline constexpr const char* product_name = "MerkaloBilder";
inline constexpr const char* version = "1.0.0";
inline constexpr const char* identifier = "app.merkalobilder.desktop";
inline constexpr const char* description = "Merkalobilder lokal als PDF oder Projektdatei speichern";
inline constexpr const char* package_name = "merkalobilder";

// The one window the application creates.
inline constexpr const char* main_window_label = "main";
inline constexpr const char* main_window_title = "MerkaloBilder";
inline constexpr int main_window_width = 1180;
inline constexpr int main_window_height = 780;
inline constexpr int main_window_min_width = 900;
inline constexpr int main_window_min_height = 600;

// Written to standard error, followed by ": " and the cause, when the application cannot be built.
inline constexpr const char* start_failure = "MerkaloBilder konnte nicht gestartet werden";
inline constexpr int start_failure_status = 101;

}  // namespace merkalo::identity
