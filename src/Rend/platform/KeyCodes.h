// keyCode, mouseButtonCode: SDL's keys and mouse buttons as the codes the application's
// callbacks receive. Pure mapping; no window needed.
#pragma once

#include <SDL.h>

namespace Rend {

// Navigation keys give 273-281 (up, down, right, left, insert, home, end, page up,
// page down); other keys the character they type (27 Escape, 13 Enter, 'a' or 'A' by
// Shift and Caps Lock, control characters with Ctrl), or 0 when they type none.
int keyCode(const SDL_Keysym& key);

// 1 left, 2 right, 3 middle; 0 for the other buttons, which the application never sees.
int mouseButtonCode(Uint8 button);

} // namespace Rend
