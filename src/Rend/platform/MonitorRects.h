// MonitorRects: where the X screen's monitors stand, read through XRandR without changing
// anything: the primary monitor's rectangle and the lit monitor holding a point. Each call
// asks the server afresh. Errors on the connection are the caller's to handle.
#pragma once

#include <optional>

struct _XDisplay;

namespace Rend {

struct MonitorRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const MonitorRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// The primary output's monitor; none where no primary is set, it is dark, or the server has
// no XRandR 1.3 (which brought the primary output).
std::optional<MonitorRect> primaryMonitorRect(_XDisplay* display);

// The lit monitor that holds the point (x, y), the first in the server's order; none where
// no monitor does or the server has no XRandR 1.2.
std::optional<MonitorRect> monitorRectAt(_XDisplay* display, int x, int y);

} // namespace Rend
