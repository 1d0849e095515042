// Desktop: what the program entry needs of the window system besides the renderer's
// window: a hold on the display for the whole process, and the modal error box. Draws
// nothing with OpenGL and opens no window of its own.
#pragma once

#include <string>

namespace Rend {

// Keeps the window system's display open until the process ends; the renderer's windows
// take and drop holds of their own. Closing it earlier would unload the GL driver while the
// driver still holds memory, which leak checkers then report without a library to blame.
void holdDisplay();

// Shows a modal error box and returns once it is closed; false, at once, when no box can
// be shown (no display, or nothing to draw one with). While it is up, SIGINT and SIGTERM
// end the program and the box at once, by their default action.
bool showErrorBox(const std::string& title, const std::string& text);

} // namespace Rend
