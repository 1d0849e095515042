// PlayerProcess: runs the real `player` program in a fresh temporary working directory,
// with the dummy audio driver and, unless a run says otherwise, the frame-capture hook on,
// and reports how it ended. Each run is a process group of its own, as a shell makes a job.
// Test and benchmark support only.
#pragma once

#include "Player/support/PrivateFolder.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace PlayerTest {

struct Frame {
    int width = 0, height = 0;
    float timeSec = 0;          // music time the frame was taken at
    std::vector<uint8_t> rgb;   // rows top to bottom
    bool valid() const { return width > 0; }
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

struct PlayerRun {
    int exitCode = -1;       // -1: it did not exit by itself (killed or timed out)
    int endSignal = 0;       // the signal that ended it; 0: it exited
    bool timedOut = false;
    double seconds = 0;      // wall time from start to exit
    int signalsSent = 0;     // stopWhen: how many of the plan's signals went before it ended
    double secondsAfterSignal = -1; // stopWhen: from the last signal sent until the player and every
                                    // process it made had ended (or the run timed out); -1: none sent
    std::string errorText;   // all it wrote to standard error
    double peakBytes = 0;    // run: the player's peak resident size, once it exited by itself
};

// A signal of a stop plan, sent `afterSec` after the one before (the first: after `ready`
// first held).
struct Stop {
    int signal = 0;
    double afterSec = 0;
};

// How stopWhen runs the player and stops it.
struct StopPlan {
    std::vector<Stop> signals;
    bool toGroup = true;         // the process group, as Ctrl+C in a terminal or `timeout` send
                                 // it; false: the PID alone, as `kill PID` or a process manager
    bool captureFrames = false;  // the frame-capture hook (it shows no error box)
    std::string captureTimes;    // with the hook: comma-separated music seconds
    double frameSeconds = 0;     // with the hook: each show frame lasts this long from its start
                                 // (in time the player ran), or as long as its own work takes
    bool frameFails = false;     // with a hold: the first held frame then fails with an error
    std::vector<int> ignored;    // signals the player starts with ignored, as under nohup
    std::vector<int> closedStreams; // standard descriptors (0-2) the player starts without, as some
                                    // launchers start programs (2 closed: no error text is kept)
    bool dummyAudio = true;      // SDL's dummy audio driver; false: the machine's own, as a user runs it
    std::function<void(pid_t player)> whileRunning; // called at each look until the player has ended
    std::function<void(pid_t process, int status)> onEnd; // called as each process the run waits for
                                                         // ends (the player, what it or the test started)
    double timeoutSec = 300;     // then everything gets SIGKILL: a hang detector only
};

// The `player` program started as its own display guard, with PLAYER_DISPLAY_GUARD=`mark`, as a
// child of this process that keeps its descriptors `inherited` open; DISPLAY is `displayName`
// unless that is empty. Its standard error goes to `errorFd` unless that is -1.
pid_t startGuardProcess(const std::string& mark, const std::string& displayName, const std::vector<int>& inherited,
                        int errorFd = -1);

struct GuardRun {
    int exitCode = -1; // -1: it did not exit by itself
    bool timedOut = false;
    std::string errorText;
};

// Runs the program as startGuardProcess starts it until it exits (a hang detector stops it
// after `timeoutSec`).
GuardRun runGuardProcess(const std::string& mark, const std::vector<int>& inherited, double timeoutSec = 60);

class PlayerProcess {
public:
    PlayerProcess(); // makes the working directory, removed with the object

    const std::string& folder() const { return work.path(); }
    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const;

    // The frame watchdog's limit for the runs from now on (PLAYER_FRAME_LIMIT); 0: as this
    // process's environment has it (unset: the player's default).
    void setFrameLimit(double seconds);
    // The X display the runs from now on use (DISPLAY); empty: as this process's environment has it.
    void setDisplay(const std::string& name) { displayName = name; }

    // Runs the player until it exits. When `terminateAfterSec` >= 0 it is sent SIGTERM
    // that long after its first show frame was saved (so list a capture time it reaches);
    // after `timeoutSec` SIGKILL: a hang detector only, far above what the slowest machine
    // takes to load and play the shows the tests write. `captureTimes`: comma-separated
    // music seconds.
    PlayerRun run(const std::string& captureTimes = "", double terminateAfterSec = -1, double timeoutSec = 300) const;

    // Runs the player (as a user does unless the plan captures frames) and, once `ready`
    // holds for its PID, sends the plan's signals; waits until the player and every process
    // it made have ended, whatever process group they are in.
    PlayerRun stopWhen(const std::function<bool(pid_t player)>& ready, const StopPlan& plan) const;

    // Starts the player as stopWhen does and returns its PID; the caller waits for it.
    pid_t launch(const StopPlan& plan) const;

    Frame frame(const std::string& name) const; // a saved "loading-<n>" or "show-<i>"; invalid when absent
    int loadingFrameCount() const;
    std::string errorText() const; // all the last run wrote to standard error

private:
    pid_t start(const std::string& captureTimes, bool captureFrames, const StopPlan& plan = {}) const;

    PrivateFolder work{"player-run"};
    std::string framesDir;
    std::string frameLimit; // PLAYER_FRAME_LIMIT's value; empty: inherited
    std::string displayName; // DISPLAY's value; empty: inherited
};

} // namespace PlayerTest
