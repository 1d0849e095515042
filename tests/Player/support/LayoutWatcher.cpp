#include "Player/support/LayoutWatcher.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>

namespace PlayerTest {

namespace {

constexpr std::chrono::milliseconds kEvery{20};
constexpr std::chrono::seconds kCatchUpLimit{60}; // a hang detector: a look takes milliseconds

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0; // a CRTC or output that changes while it is read
}

} // namespace

LayoutWatcher::LayoutWatcher(const std::string& displayName)
{
    display = XOpenDisplay(displayName.c_str());
    if (!display) {
        why = "no connection to " + displayName;
        return;
    }
    XSetErrorHandler(ignoreXErrors);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 102) {
        why = displayName + " has no XRandR 1.2";
        XCloseDisplay(display);
        display = nullptr;
        return;
    }
    // The screen's millimetres come only with the screen's change events.
    XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
    look();
    watching = std::thread(&LayoutWatcher::watch, this);
}

LayoutWatcher::~LayoutWatcher()
{
    stop();
    if (display)
        XCloseDisplay(display);
}

void LayoutWatcher::look()
{
    std::optional<DisplayLayout> layout;
    // A change between taking the events and reading the layout sends its event before the
    // reply: then the look is taken again, so that the millimetres go with the pixels.
    do {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            XRRUpdateConfiguration(&event);
        }
        layout = DisplayLayout::read(display);
        XSync(display, False);
    } while (XPending(display));
    std::lock_guard<std::mutex> held(lock);
    if (layout && (layouts.empty() || layouts.back() != *layout))
        layouts.push_back(*layout);
    ++looks;
    looked.notify_all();
}

void LayoutWatcher::watch()
{
    std::unique_lock<std::mutex> held(lock);
    while (!looked.wait_for(held, kEvery, [this] { return stopping; })) {
        held.unlock();
        look();
        held.lock();
    }
}

size_t LayoutWatcher::catchUp()
{
    std::unique_lock<std::mutex> held(lock);
    const unsigned long after = looks + 1; // the one in progress may have started before
    looked.wait_for(held, kCatchUpLimit, [&] { return looks > after || stopping; });
    return layouts.size();
}

void LayoutWatcher::stop()
{
    if (!watching.joinable())
        return;
    {
        std::lock_guard<std::mutex> held(lock);
        stopping = true;
    }
    looked.notify_all();
    watching.join();
    look();
}

std::vector<DisplayLayout> LayoutWatcher::seen() const
{
    std::lock_guard<std::mutex> held(lock);
    return layouts;
}

} // namespace PlayerTest
