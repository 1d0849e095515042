// MapGate: the least a window manager does, for one test case: with a connection of its own,
// served by a thread of its own, it takes the redirect of the root's children's map, configure
// and stacking requests and grants each as asked, but before it maps the first window it runs
// an action. A program that maps its window and waits until it is mapped (SDL does so, after
// listing the display's modes and before switching its mode) is thereby held at that point
// while the action runs. X errors go to the process's handler (OnXorg's ignores them: a
// window may be gone by the time its request is granted). Test support.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

struct _XDisplay; // Xlib's Display

namespace PlayerTest {

class MapGate {
public:
    MapGate(const std::string& displayName, std::function<void()> beforeFirstMap);
    ~MapGate(); // stops serving; the redirect ends with the connection

    bool running() const { return serving.joinable(); }
    const std::string& failure() const { return why; } // why it is not running (another manager holds the redirect)
    bool acted() const { return actionRan; }          // the first map request came, and the action ran

private:
    void serve();

    std::function<void()> action;
    _XDisplay* display = nullptr;
    int wake[2] = {-1, -1}; // a pipe: its write end closed when serving must end
    std::string why;
    std::atomic<bool> actionRan{false};
    std::thread serving;
};

} // namespace PlayerTest
