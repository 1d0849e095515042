// Core::FrameActivity: what the frame in progress is updating or drawing (the track node,
// the scene and the scene node), and the show time it runs at, kept where another thread
// (the frame watchdog) can read them without a lock or an allocation. The frame thread
// marks each node's own work with a Scope on its stack; reading names the innermost scope
// of each level.
//
// The driver may draw a node's pixels long after its scope ended, when it flushes (at the
// swap at the latest). So the frame thread also lists the track nodes the frame has drawn
// (a copy of at most kDrawnNames names) and marks the swap as Presenting: outside every
// scope, or in the swap, reading names the GPU's work, `the GPU drew effects "a", "b"`.
//
// The watchdog may also interrupt the frame: the frame thread's next scope (or checkpoint)
// then throws FrameInterrupted, unless the watchdog withdrew the request first, in which
// case the frame thread waits there for the process to end.
//
// An exception that leaves a scope has the scopes it was thrown in noted, as describe()
// names them, by the first scope it leaves (the innermost), so that whoever catches it,
// with every scope gone, can still tell where the frame failed (describeFailure). The note
// stands until a scope begins or ends normally with no exception in flight, or the next
// frame starts.
#pragma once

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace Core {

// The frame was ended from outside; its message has already been reported.
class FrameInterrupted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FrameActivity {
public:
    enum class Verb { Updating, Drawing };
    enum Level { kTrackNode, kScene, kSceneNode, kLevelCount };

    // Marks `name` (a `kind` such as "effect" or "node", at `level`) as what the frame thread
    // is doing until the scope ends. `name` and `kind` must outlive the scope. Throws
    // FrameInterrupted when an interrupt is pending.
    class Scope {
    public:
        Scope(Level level, Verb verb, const char* kind, const std::string& name);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class FrameActivity;
        Level level_;
        Verb verb_;
        const char* kind_;
        const std::string* name_;
        const Scope* outer_;
        int uncaught_; // std::uncaught_exceptions() at the start: more at the end means one leaves it
    };

    // Marks the frame's swap (and whatever else only waits for the GPU to draw the listed
    // nodes) until it ends. Throws nothing.
    class Presenting {
    public:
        Presenting();
        ~Presenting();
        Presenting(const Presenting&) = delete;
        Presenting& operator=(const Presenting&) = delete;
    };

    static constexpr int kDrawnNames = 16;     // listed; the rest are counted
    static constexpr int kDrawnNameChars = 64; // kept of each listed name

    // Frame thread.
    static void setShowTime(float timeSec);
    static void startFrame(); // empties the list of drawn nodes
    // Lists a track node the frame has drawn: `kind` must live as long as the program (a
    // literal); `name` is copied. No allocation.
    static void noteDrawn(const char* kind, const std::string& name);
    static void checkpoint(); // throws FrameInterrupted when an interrupt is pending

    // Any thread: the show time of the frame in progress.
    static float showTime();
    // Any thread: writes what the frame thread is doing, innermost first, e.g. `drawing node
    // "torus" in scene "stage" in effect "scene1"` (names cut at 200 characters), or
    // "drawing the frame" outside every scope. While Presenting, or outside every scope once
    // the frame has drawn a node, what the GPU drew: `the GPU drew effects "filter1",
    // "scene1"` (`effect "a", node "b"` when the kinds differ; `... and 3 more` past
    // kDrawnNames; `the GPU drew the frame` with none listed). Always zero-terminated;
    // returns the length.
    static size_t describe(char* out, size_t size);

    // Frame thread, while an exception the frame threw is being handled: what the frame was
    // doing where it was thrown, as describe() names the scopes, e.g. `drawing effect "wide"`;
    // `<outside> the frame` ("updating the frame") when it left no scope (thrown outside
    // every scope). Always zero-terminated; returns the length.
    static size_t describeFailure(Verb outside, char* out, size_t size);

    // Watchdog: asks the frame thread to throw FrameInterrupted(message) at its next scope
    // or checkpoint. The message is copied (at most 1,023 characters).
    static void interrupt(const char* message);
    // Watchdog: takes the request back unless the frame thread has taken it; true when
    // withdrawn, and then the frame thread waits forever at its next scope or checkpoint.
    static bool withdrawInterrupt();
    static bool interruptTaken(); // the frame thread has thrown it
    // Forgets an interrupt, taken or not (a new process-like start, as in tests).
    static void clearInterrupt();

private:
    // `drawing node "torus" in scene "stage" in effect "scene1"`: the innermost scope of each
    // level, innermost first; nothing (0) outside every scope. Inside a Freeze, or on the
    // frame thread, whose own changes cannot race it. Zero-terminated; returns the length.
    static size_t describeScopes(char* out, size_t size);
    static void enter(Scope* scope);
    static void leave(Level level, const Scope* outer);
    static void onInterrupt();
};

} // namespace Core
