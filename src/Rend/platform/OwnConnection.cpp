/*
 * Opens the connection, then its error scope, and ends them in reverse order.
 */
#include "Rend/platform/OwnConnection.h"

namespace Rend {

OwnConnection::OwnConnection() : display(XOpenDisplay(nullptr))
{
    if (display)
        errors.emplace(display);
}

OwnConnection::~OwnConnection()
{
    if (!display)
        return;
    errors.reset();
    XCloseDisplay(display);
}

} // namespace Rend
