// XErrorScope: while it lives, X errors on one connection are kept for the caller to check
// instead of going to the handler that was in place (Xlib's default one ends the process);
// errors on other connections still go there. Scopes nest, the innermost on a connection
// keeping its errors, and end in the reverse order. Main thread only.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace Rend {

class XErrorScope {
public:
    explicit XErrorScope(Display* display);
    ~XErrorScope(); // syncs first: the errors of requests made meanwhile are its own
    XErrorScope(const XErrorScope&) = delete;
    XErrorScope& operator=(const XErrorScope&) = delete;

    // The first error's code since the scope began or since the last take; 0: none. Errors
    // come as the server answers: sync (or wait for a reply) before taking.
    int take();
    void sync() { XSync(display, False); } // the server's answers to every request made so far
    std::string text(int code) const; // as Xlib words it

private:
    static int keep(Display* display, XErrorEvent* event);

    Display* display;
    int first = 0;
    XErrorScope* outer;      // the scope it nests in; null: the outermost
    XErrorHandler previous; // the handler in place as it began
};

} // namespace Rend
