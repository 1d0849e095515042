// Desktop: what the program entry needs of the window system besides the renderer's
// window: a hold on the display for the whole process, and the modal error box. Draws
// nothing with OpenGL and opens no window of its own.
#pragma once

#include <string>

namespace Rend {

// Keeps the window system's display open until the process ends; the renderer's windows
// take and drop holds of their own. Closing it earlier would unload the GL driver while the
// driver still holds memory, which leak checkers then report without a library to blame.
// SDL leaves SIGINT and SIGTERM to the program from here on.
void holdDisplay();

// Shows a modal error box and returns once it is closed; false when no box can be shown (no
// display, or nothing to draw one with). The box is drawn by a process of its own that ends
// with the caller however the caller ends (a signal, a crash), so it never outlives it;
// what a signal does to the caller meanwhile is the caller's affair.
bool showErrorBox(const std::string& title, const std::string& text);

} // namespace Rend
