#pragma once
// Hands a saved file to the desktop: its default application opens it, or the file manager shows
// it in its folder. The platform shell supplies the real one; tests record what was asked.
#include <functional>
#include <string>

namespace merkalo {

class DesktopLauncher {
public:
    // Whether the desktop took the request; called once, on the main thread.
    using Done = std::function<void(bool launched)>;

    virtual ~DesktopLauncher() = default;
    // Main thread, never waits: `path` (absolute, local) in the default application for its type.
    virtual void open_file(const std::string& path, Done done) = 0;
    // Main thread, never waits: the file manager showing `path` selected in its folder.
    virtual void show_in_folder(const std::string& path, Done done) = 0;
};

}  // namespace merkalo
