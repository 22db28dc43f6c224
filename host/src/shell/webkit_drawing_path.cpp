#include "shell/webkit_drawing_path.h"

#include <glob.h>

namespace merkalo {
namespace {

// A render node is what a graphics card (or an accelerated virtual one) offers; without one,
// OpenGL here is a software renderer.
bool graphics_device_present() {
    glob_t found{};
    bool present = ::glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    ::globfree(&found);
    return present;
}

}  // namespace

void choose_drawing_path(WebKitSettings* settings) {
    static const bool device = graphics_device_present();
    if (!device) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace merkalo
