// QuietConnection: an X connection of the window layer's own, for reading what the server
// knows (the monitors). Its X errors (a monitor gone between two requests) are dropped while
// it is open; every other connection's go on to the handler that was in place.
#pragma once

struct _XDisplay;

namespace Rend {

class QuietConnection {
public:
    QuietConnection();  // to $DISPLAY; get() is null where that fails
    ~QuietConnection(); // errors still on their way land first
    QuietConnection(const QuietConnection&) = delete;
    QuietConnection& operator=(const QuietConnection&) = delete;

    _XDisplay* get() const { return display; }
    explicit operator bool() const { return display != nullptr; }

private:
    _XDisplay* display = nullptr;
};

} // namespace Rend
