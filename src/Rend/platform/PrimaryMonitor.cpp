#include "Rend/platform/PrimaryMonitor.h"

#include "Rend/platform/MonitorRects.h"
#include "Rend/platform/QuietConnection.h"

#include <SDL.h>

#include <cstring>
#include <optional>

namespace Rend {

namespace {

// SDL's display that stands at `origin`; 0 when none does.
int displayAt(const SDL_Point& origin)
{
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && bounds.x == origin.x && bounds.y == origin.y)
            return i;
    }
    return 0;
}

} // namespace

PrimaryMonitor PrimaryMonitor::find()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return {};
    const QuietConnection connection;
    if (!connection)
        return {};
    const std::optional<MonitorRect> primary = primaryMonitorRect(connection.get());
    return {primary ? displayAt(SDL_Point{primary->x, primary->y}) : 0};
}

} // namespace Rend
