/*
 * Keeps the living scopes as a stack linked through outer, with one static handler shared by them
 * all that walks the stack for the failing connection's scope. Construction installs the handler
 * and pushes; destruction syncs, restores the earlier handler and pops.
 */
#include "Rend/platform/XErrorScope.h"

namespace Rend {

namespace {

XErrorScope* innermost = nullptr;

} // namespace

XErrorScope::XErrorScope(Display* connection)
    : display(connection), outer(innermost), previous(XSetErrorHandler(keep))
{
    innermost = this;
}

XErrorScope::~XErrorScope()
{
    XSync(display, False);
    XSetErrorHandler(previous);
    innermost = outer;
}

int XErrorScope::take()
{
    const int code = first;
    first = 0;
    return code;
}

std::string XErrorScope::text(int code) const
{
    char words[160] = {};
    XGetErrorText(display, code, words, sizeof words);
    return words;
}

int XErrorScope::keep(Display* display, XErrorEvent* event)
{
    XErrorScope* scope = innermost;
    while (scope && scope->display != display)
        scope = scope->outer;
    if (scope) {
        // Later errors are dropped until take() clears the slot: codes 3 and then 8 leave 3.
        if (!scope->first)
            scope->first = event->error_code;
        return 0;
    }
    // Another connection's error goes to the handler in place before the scopes (or one set
    // between them).
    for (scope = innermost; scope; scope = scope->outer)
        if (scope->previous != keep)
            return scope->previous ? scope->previous(display, event) : 0;
    return 0;
}

} // namespace Rend
