// DetachedProcess: a program run so that it is no child of the process that starts it, even
// where that process is a child subreaper, so that PlayerProcess::stopWhen, which waits for
// every child, does not wait for it. It is ended (SIGTERM, then SIGKILL) when the object
// goes. Test support.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace PlayerTest {

class DetachedProcess {
public:
    // Runs `arguments` (the first looked up in PATH) in a session of its own with
    // `environment` ("NAME=value") over this process's, standard input on /dev/null and
    // standard output and error into `outputFile` (/dev/null when empty). `passedFd`, when
    // not -1, is a descriptor of this process (close-on-exec, as every one of ours should
    // be) that the program gets under the same number.
    DetachedProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                    const std::string& outputFile = "", int passedFd = -1);
    ~DetachedProcess(); // end()
    DetachedProcess(const DetachedProcess&) = delete;
    DetachedProcess& operator=(const DetachedProcess&) = delete;

    bool started() const { return process > 0; } // false when no process could be made
    bool alive() const; // running, and not a zombie its new parent has yet to reap
    void end();         // SIGTERM, and SIGKILL when it has not ended within 20 s
    void killNow();     // SIGKILL

    // Why `name`, this program, is not serving after a wait for it to do `awaited`: it could
    // not be started, it ended, or it is still running without having done it; then what it
    // said, or, when it said nothing, a hint to install `packages`.
    std::string whyNotServing(const std::string& name, const std::string& awaited, const std::string& said,
                              const std::string& packages) const;

private:
    pid_t process = 0;
};

} // namespace PlayerTest
