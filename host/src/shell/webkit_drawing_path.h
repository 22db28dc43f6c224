#pragma once
// Which of the engine's drawing paths the web views use on this machine.
#include <webkit2/webkit2.h>

namespace merkalo {

// Without a graphics device the engine's GPU path runs on a software OpenGL renderer; the CPU
// path is chosen there instead.
void choose_drawing_path(WebKitSettings* settings);

}  // namespace merkalo
