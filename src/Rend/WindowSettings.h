// WindowSettings: how the renderer's window is made (title, size, pixel format, full screen,
// loop mode). A plain record copied into the renderer before it runs; it opens nothing itself.
#pragma once

#include <cstdint>
#include <string>

namespace Rend {

struct WindowSettings {
    std::string title = "Morvi";
    int32_t width = 640;       // the show's picture in pixels; the window's too unless full screen
    int32_t height = 480;
    int32_t colorBits = 32;    // 32 asks for 8 bits of alpha as well
    int32_t depthBits = 24;
    int32_t stencilBits = 8;
    int32_t accumBits = 0;     // kept for stored settings; the picture, a framebuffer object, has none
    int32_t samples = 1;       // > 1 searches for a multisampled picture; holds the count found
    bool fullscreen = false;   // a borderless window over the primary monitor, the picture scaled into it
    bool eventDriven = false;  // true: wait for each event and never call onIdle
    int32_t refreshRate = -1;  // kept for stored settings; the display's mode is never changed
};

} // namespace Rend
