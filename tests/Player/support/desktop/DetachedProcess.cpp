/*
 * Runs a program that is not a child of this process. The constructor forks twice and learns the
 * program's pid through a pipe, as the middle process ends at once. Since waitpid cannot follow a
 * process that is no child, alive() reads its state from /proc, and end() and killNow() rely on
 * that to stop it. A process of 0 means there is nothing to stop.
 */
#include "Player/support/desktop/DetachedProcess.h"

#include "Player/support/WaitUntil.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace PlayerTest {

namespace {

constexpr std::chrono::seconds kEndLimit{20}; // a hang detector: the programs end within a second
constexpr std::chrono::milliseconds kPoll{20};

// "NAME=value" names `variable` ("NAME=...").
bool sameName(const char* variable, const std::string& assignment)
{
    // The '=' is compared too, so "PATH=/x" matches PATH but not PATHS. The assignment must
    // contain one.
    const size_t length = assignment.find('=');
    return std::strncmp(variable, assignment.c_str(), length + 1) == 0;
}

} // namespace

DetachedProcess::DetachedProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                                 const std::string& outputFile, int passedFd)
{
    // Everything the children need is made before the fork.
    std::vector<char*> argv;
    // The pointers borrow the caller's strings, which stay alive through the fork. Allocating
    // after it could hang the child if another thread held the allocator's lock.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // Inherited variables that the caller sets are left out, so that the old value does not stand
    // before the new one.
    for (char** variable = environ; *variable; ++variable) {
        bool replaced = false;
        for (const std::string& assignment : environment)
            replaced = replaced || sameName(*variable, assignment);
        if (!replaced)
            envp.push_back(*variable);
    }
    for (const std::string& assignment : environment)
        envp.push_back(const_cast<char*>(assignment.c_str()));
    envp.push_back(nullptr);
    const std::string output = outputFile.empty() ? "/dev/null" : outputFile;

    int pidPipe[2];
    if (pipe2(pidPipe, O_CLOEXEC) != 0)
        return;
    // The program is made by a middle process that ends at once. An orphan goes to the
    // nearest subreaper among its ancestors: while the middle one ends, this process is none.
    int subreaper = 0;
    // The setting is put back only after the middle process has been waited for; any earlier, the
    // orphan could come to this process after all.
    prctl(PR_GET_CHILD_SUBREAPER, &subreaper);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    const pid_t middle = fork();
    if (middle == 0) {
        // A session of its own keeps the program away from this terminal's signals, such as
        // Ctrl+C.
        setsid();
        const pid_t child = fork();
        if (child == 0) {
            // Close-on-exec applies to these descriptors but not to the copies dup2 makes, so the
            // program starts with just 0, 1 and 2 from here.
            const int quiet = open("/dev/null", O_RDONLY | O_CLOEXEC);
            const int written = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            dup2(quiet, 0);
            dup2(written, 1);
            dup2(written, 2);
            // Clears close-on-exec, so that the passed descriptor stays open in the program under
            // the same number.
            if (passedFd >= 0)
                fcntl(passedFd, F_SETFD, 0);
            execvpe(argv[0], argv.data(), envp.data());
            // Reached when exec fails. _exit skips the exit handlers and stdio buffers copied from
            // the test. The pid is sent all the same, so such a program looks like one that ended
            // at once.
            _exit(127);
        }
        // If the second fork failed this sends -1, which the parent rejects.
        const ssize_t ignored = write(pidPipe[1], &child, sizeof child);
        (void)ignored;
        _exit(0);
    }
    // With this end still open, the read below would wait forever if the middle process had
    // written nothing.
    close(pidPipe[1]);
    if (middle > 0)
        waitpid(middle, nullptr, 0);
    prctl(PR_SET_CHILD_SUBREAPER, subreaper);
    pid_t child = -1;
    // The pipe keeps the pid after its writer has ended, so reading after waitpid loses nothing.
    const bool told = middle > 0 && read(pidPipe[0], &child, sizeof child) == static_cast<ssize_t>(sizeof child);
    close(pidPipe[0]);
    if (told && child > 0)
        process = child;
}

DetachedProcess::~DetachedProcess()
{
    end();
}

bool DetachedProcess::alive() const
{
    if (process <= 0)
        return false;
    // An ended process has no status file, which leaves the text empty. A zombie still has one but
    // counts as ended.
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    const std::string text((std::istreambuf_iterator<char>(status)), std::istreambuf_iterator<char>());
    return !text.empty() && text.find("State:\tZ") == std::string::npos;
}

void DetachedProcess::end()
{
    if (process <= 0)
        return;
    // The program gets kEndLimit to end by itself before SIGKILL. killNow runs in either case,
    // because it also sets the pid to 0, which makes a second end(), such as the destructor's, do
    // nothing.
    kill(process, SIGTERM);
    waitUntil([this] { return !alive(); }, kPoll, kEndLimit);
    killNow();
}

void DetachedProcess::killNow()
{
    if (process > 0 && alive())
        kill(process, SIGKILL);
    process = 0;
}

std::string DetachedProcess::whyNotServing(const std::string& name, const std::string& awaited,
                                           const std::string& said, const std::string& packages) const
{
    // alive() is asked now, so call this before end() or killNow(), which forget the process.
    std::string why;
    if (!started())
        why = "could not start " + name;
    else if (alive())
        why = name + " did not " + awaited + " within a minute";
    else
        why = name + " ended at its start";
    return why + (said.empty() ? " and said nothing: is it installed (" + packages + ")?" : "; it said:\n" + said);
}

} // namespace PlayerTest
