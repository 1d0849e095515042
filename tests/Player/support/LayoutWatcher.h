// LayoutWatcher: looks at an X display's layout (DisplayLayout) every 20 ms through a
// connection and a thread of its own, from its construction until stop(), and keeps each
// layout it sees in turn. It only reads: it changes nothing on the display. Test support.
#pragma once

#include "Player/support/DisplayLayout.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PlayerTest {

class LayoutWatcher {
public:
    explicit LayoutWatcher(const std::string& displayName); // returns once the first look is kept
    ~LayoutWatcher(); // stop()
    LayoutWatcher(const LayoutWatcher&) = delete;
    LayoutWatcher& operator=(const LayoutWatcher&) = delete;

    bool running() const { return display != nullptr; }
    const std::string& failure() const { return why; } // why it is not running

    // Waits until a look that started after this call is kept, and says how many layouts
    // have been seen by then: those seen later came after whatever the caller did before.
    size_t catchUp();
    // Takes a last look and stops looking.
    void stop();
    // Each layout seen, the first one first; one that came back after another is kept again.
    std::vector<DisplayLayout> seen() const;

private:
    void watch();
    void look(); // the watching thread's, or the constructor's before it starts

    _XDisplay* display = nullptr;
    std::string why;
    mutable std::mutex lock;
    std::condition_variable looked;
    std::vector<DisplayLayout> layouts;
    unsigned long looks = 0; // kept so far
    bool stopping = false;
    std::thread watching;
};

} // namespace PlayerTest
