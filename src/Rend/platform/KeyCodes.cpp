#include "Rend/platform/KeyCodes.h"

namespace Rend {

namespace {

constexpr int kUp = 273, kDown = 274, kRight = 275, kLeft = 276, kInsert = 277, kHome = 278,
              kEnd = 279, kPageUp = 280, kPageDown = 281;

} // namespace

int keyCode(const SDL_Keysym& key)
{
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    const bool numLock = (key.mod & KMOD_NUM) != 0;
    switch (key.sym) {
    case SDLK_UP: return kUp;
    case SDLK_DOWN: return kDown;
    case SDLK_RIGHT: return kRight;
    case SDLK_LEFT: return kLeft;
    case SDLK_INSERT: return kInsert;
    case SDLK_HOME: return kHome;
    case SDLK_END: return kEnd;
    case SDLK_PAGEUP: return kPageUp;
    case SDLK_PAGEDOWN: return kPageDown;
    case SDLK_DELETE: return 0;  // deletes, types nothing
    // The keypad types digits with Num Lock and navigates without it.
    case SDLK_KP_0: return numLock ? '0' : kInsert;
    case SDLK_KP_1: return numLock ? '1' : kEnd;
    case SDLK_KP_2: return numLock ? '2' : kDown;
    case SDLK_KP_3: return numLock ? '3' : kPageDown;
    case SDLK_KP_4: return numLock ? '4' : kLeft;
    case SDLK_KP_5: return numLock ? '5' : 0;
    case SDLK_KP_6: return numLock ? '6' : kRight;
    case SDLK_KP_7: return numLock ? '7' : kHome;
    case SDLK_KP_8: return numLock ? '8' : kUp;
    case SDLK_KP_9: return numLock ? '9' : kPageUp;
    case SDLK_KP_PERIOD: return numLock ? '.' : 0;
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_ENTER: return '\r';
    default: break;
    }
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
        if (key.mod & KMOD_CTRL)
            return key.sym - SDLK_a + 1;
        const bool upper = shift != ((key.mod & KMOD_CAPS) != 0);
        return upper ? key.sym - SDLK_a + 'A' : key.sym;
    }
    // Other keys that type a character carry it as their key code: Escape, Enter, Tab,
    // Backspace, space, digits, punctuation and the letters of other layouts. SDL reports
    // the unshifted character, so Shift+1 stays '1'. Function keys, modifiers and the
    // like carry the scancode flag and type nothing.
    if ((key.sym & SDLK_SCANCODE_MASK) == 0 && key.sym > 0 && key.sym <= 0xFFFF)
        return key.sym;
    return 0;
}

int mouseButtonCode(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
    }
}

} // namespace Rend
