// scripts/deps.sh run with stand-in apt-get, dpkg-query, id and sudo first on the PATH, in
// a temporary folder: nothing of the machine's packages is read or changed. While another
// package manager run holds the lock the script waits, saying so once; any other apt
// failure ends it at once with apt's own message and exit code.
#include "Player/support/CaseName.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing::ElementsAreArray;
using testing::HasSubstr;

// The first n calls of a command (n read from the file "locked-<command>") find the lock
// held, as real apt reports it; the file "error" makes the update fail with its text.
// Every call is logged as its command, after "sudo " when it came through sudo.
const char kAptGet[] = R"sh(#!/bin/bash
dir=$(dirname "$0")
echo "${STANDIN_SUDO:+sudo }$1" >> "$dir/calls"
count=$(( $(cat "$dir/$1.count" 2>/dev/null || echo 0) + 1 ))
echo "$count" > "$dir/$1.count"
if [ "$count" -le "$(cat "$dir/locked-$1" 2>/dev/null || echo 0)" ]; then
  lock=/var/lib/dpkg/lock-frontend
  [ "$1" = update ] && lock=/var/lib/apt/lists/lock
  echo "E: Could not get lock $lock. It is held by process 1234 (apt-get)" >&2
  echo "E: Unable to lock directory ${lock%/*}/" >&2
  exit 100
fi
if [ "$1" = update ] && [ -f "$dir/error" ]; then
  cat "$dir/error" >&2
  exit 100
fi
echo "Reading package lists..."
)sh";

struct Script {
    int exitCode = -1;
    std::string out, err;
    std::vector<std::string> calls; // apt-get's, in order
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

class StandIns {
public:
    StandIns()
    {
        std::string pattern = (fs::path(testing::TempDir()) / "deps_XXXXXX").string();
        dir = mkdtemp(pattern.data());
        write("apt-get", kAptGet, true);
        write("sudo", "#!/bin/bash\nSTANDIN_SUDO=1 exec \"$@\"\n", true);
    }
    ~StandIns() { fs::remove_all(dir); }

    // What `id -u` prints, and whether dpkg-query finds every package installed.
    void machine(const std::string& uid, bool installed) const
    {
        write("id", "#!/bin/bash\necho " + uid + "\n", true);
        write("dpkg-query", installed ? "#!/bin/bash\necho -n 'install ok installed'\n" : "#!/bin/bash\nexit 1\n",
              true);
    }
    void write(const std::string& name, const std::string& text, bool executable = false) const
    {
        std::ofstream(dir / name) << text;
        if (executable)
            chmod((dir / name).c_str(), 0755);
    }

    // The script under bash, retrying the lock every 50 ms; `timeout` only catches a hang.
    Script run(const std::string& environment = "") const
    {
        const std::string command = "PATH='" + dir.string() + "':\"$PATH\" DEPS_LOCK_RETRY_SECONDS=0.05 " +
                                    environment + " timeout 300 bash '" DEPS_SCRIPT "' >'" + (dir / "out").string() +
                                    "' 2>'" + (dir / "err").string() + "'";
        const int status = std::system(command.c_str());
        Script script;
        script.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        script.out = readFile(dir / "out");
        script.err = readFile(dir / "err");
        script.calls = lines(readFile(dir / "calls"));
        return script;
    }

private:
    fs::path dir;
};

int waitLines(const Script& script)
{
    int count = 0;
    for (const std::string& line : lines(script.out))
        count += line.find("Waiting for another package manager run") != std::string::npos;
    return count;
}

struct DepsCase {
    std::string name;
    std::string uid;
    bool installed;
    int lockedUpdates, lockedInstalls; // first calls that find the lock held
    std::string aptError;              // the update's failure; empty: none
    int exitCode;
    std::vector<std::string> calls;
    std::string waitsFor; // in the one line saying it waits; empty: no such line
};

void PrintTo(const DepsCase& c, std::ostream* os) { *os << c.name; }

class DepsScriptTest : public testing::TestWithParam<DepsCase> {};

TEST_P(DepsScriptTest, WaitsForTheLockAndFailsOnAnyOtherAptError)
{
    const DepsCase& c = GetParam();
    StandIns standIns;
    standIns.machine(c.uid, c.installed);
    standIns.write("locked-update", std::to_string(c.lockedUpdates));
    standIns.write("locked-install", std::to_string(c.lockedInstalls));
    if (!c.aptError.empty())
        standIns.write("error", c.aptError + "\n");

    const Script script = standIns.run();
    EXPECT_EQ(script.exitCode, c.exitCode) << script.err;
    EXPECT_THAT(script.calls, ElementsAreArray(c.calls));
    EXPECT_EQ(waitLines(script), c.waitsFor.empty() ? 0 : 1) << script.out;
    if (!c.waitsFor.empty())
        EXPECT_THAT(script.out, HasSubstr(c.waitsFor));
    // apt's own message and nothing else on standard error; a lock that came free leaves none.
    EXPECT_EQ(script.err, c.aptError.empty() ? "" : c.aptError + "\n");
}

const char kListsLock[] = "(up to 10 minutes): Could not get lock /var/lib/apt/lists/lock. It is held by "
                          "process 1234 (apt-get)\n";
const char kDpkgLock[] = "(up to 10 minutes): Could not get lock /var/lib/dpkg/lock-frontend. It is held by "
                         "process 1234 (apt-get)\n";
const char kNoRelease[] = "E: The repository 'http://deb.example stable Release' does not have a Release file.";

const DepsCase kDepsCases[] = {
    {"AllInstalled", "1000", true, 0, 0, "", 0, {}, ""},
    {"NothingLocked", "1000", false, 0, 0, "", 0, {"sudo update", "sudo install"}, ""},
    {"UpdateWaits", "1000", false, 3, 0, "", 0,
     {"sudo update", "sudo update", "sudo update", "sudo update", "sudo install"}, kListsLock},
    {"InstallWaits", "1000", false, 0, 2, "", 0, {"sudo update", "sudo install", "sudo install", "sudo install"},
     kDpkgLock},
    {"RootWaitsWithoutSudo", "0", false, 1, 0, "", 0, {"update", "update", "install"}, kListsLock},
    {"OtherErrorFailsAtOnce", "1000", false, 0, 0, kNoRelease, 100, {"sudo update"}, ""},
    {"OtherErrorAfterTheWait", "1000", false, 2, 0, kNoRelease, 100, {"sudo update", "sudo update", "sudo update"},
     kListsLock},
};

INSTANTIATE_TEST_SUITE_P(Machines, DepsScriptTest, testing::ValuesIn(kDepsCases), PlayerTest::caseName<DepsCase>);

// A lock that is never freed: after the wait limit the script fails with apt's lock message
// and exit code, and never installs.
TEST(DepsScript, GivesUpOnALockHeldPastTheLimit)
{
    StandIns standIns;
    standIns.machine("0", false);
    standIns.write("locked-update", "1000000");
    const Script script = standIns.run("DEPS_LOCK_WAIT_SECONDS=2");
    EXPECT_EQ(script.exitCode, 100);
    EXPECT_EQ(waitLines(script), 1) << script.out;
    EXPECT_THAT(script.out, HasSubstr("(up to 2 seconds): Could not get lock /var/lib/apt/lists/lock."));
    EXPECT_EQ(script.err, "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1234 (apt-get)\n"
                          "E: Unable to lock directory /var/lib/apt/lists/\n");
    ASSERT_FALSE(script.calls.empty());
    EXPECT_THAT(script.calls, testing::Each(std::string("update")));
}

} // namespace
