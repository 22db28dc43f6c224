#pragma once
// The platform shell on GTK + WebKitGTK: one instance on the desktop, its one window with the
// web view, the GLib worker pool and main loop, the native save dialog, the desktop's default
// applications. Made on the main thread.
#include <memory>

#include "core/platform_shell.h"

namespace merkalo {

std::unique_ptr<PlatformShell> make_gtk_platform_shell();

}  // namespace merkalo
