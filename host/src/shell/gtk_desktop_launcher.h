#pragma once
// The desktop's default applications (GAppInfo) and its file manager (org.freedesktop.FileManager1
// on the session bus), asked without waiting on the main thread.
#include "core/desktop_launcher.h"

namespace merkalo {

class GtkDesktopLauncher final : public DesktopLauncher {
public:
    void open_file(const std::string& path, Done done) override;
    // The file manager selects the file; when none answers on the bus, the folder opens in its
    // default application instead.
    void show_in_folder(const std::string& path, Done done) override;
};

}  // namespace merkalo
