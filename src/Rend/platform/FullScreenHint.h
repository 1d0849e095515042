// FullScreenHint: asks the window manager (or an X server's Wayland compositor) to show an X
// window full screen from the moment it is mapped, through the window's _NET_WM_STATE. With
// none, the window stands where and as large as it was made. SDL's own full-screen path asks
// only after mapping and then waits a tenth of a second for an answer that, without a window
// manager, never comes. Sets no mode. Returns false off X.
#pragma once

struct SDL_Window;

namespace Rend {

bool hintFullScreen(SDL_Window* unmappedWindow);

} // namespace Rend
