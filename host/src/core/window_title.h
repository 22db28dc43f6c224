#pragma once
// window_title: the page names its window (the project's file or name, with "*" while changes
// are unsaved). Argument `title`, a text, and no other member; only from the main window. The
// text is cleaned (clean_window_title) and handed to the platform's MainWindowTitle. Answers null.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/command.h"

namespace merkalo {

// The platform's side: the title of the main window's frame. Main thread only.
class MainWindowTitle {
public:
    virtual ~MainWindowTitle() = default;
    // `title` is valid UTF-8 without control characters.
    virtual void set(const std::string& title) = 0;
};

inline constexpr std::size_t max_window_title = 200;  // characters (code points)

// The text as a window title: UTF-8 only (a byte that starts no well-formed character is
// dropped), no control character (C0, DEL, C1), at most max_window_title characters, cut between
// two characters.
std::string clean_window_title(std::string_view text);

void register_window_title(CommandTable& commands, MainWindowTitle& title);

}  // namespace merkalo
