#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

/// How to start a child process.
struct LaunchOptions {
    std::string workingDir;                ///< empty: the test's own working directory
    std::string stdoutPath = "/dev/null";  ///< where its standard output goes (ChildProcess)
    std::string stderrPath = "/dev/null";
    std::vector<std::string> unsetVariables;  ///< removed from the child's environment
    std::vector<std::pair<std::string, std::string>> setVariables;  ///< set (or replaced) in it
    double timeoutSeconds = 60;  ///< runProgram: killed after this long
    /// Without the power to bypass file permissions, so a file without read
    /// rights is unreadable (and a folder without write rights unwritable) even
    /// when the tests run as root.
    bool withoutPermissionOverride = false;
};

/// A program started by a test. It never outlives the object: the destructor
/// stops it if it still runs, so a failing test leaves nothing behind.
class ChildProcess {
public:
    /// Starts argv[0] (looked up in PATH when it has no slash).
    ChildProcess(const std::vector<std::string>& argv, const LaunchOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool running();
    /// The exit status once it has ended (128 + signal number when killed by a
    /// signal), or nothing if it still runs after `seconds`.
    std::optional<int> waitForExit(double seconds);
    /// Asks it to end (SIGTERM), then kills it (SIGKILL) if it is still there
    /// after a moment; collects it either way.
    void stop();

private:
    bool reap(bool block);

    int pid_ = -1;
    std::optional<int> status_;
};

/// How a program run to its end ended and what it printed.
struct RunResult {
    int status = -1;  ///< exit status; 128 + signal when killed; -1 when it timed out
    bool timedOut = false;
    std::string out, err;
};

/// Runs argv to its end (its whole process group killed after the timeout),
/// capturing both outputs.
RunResult runProgram(const std::vector<std::string>& argv, const LaunchOptions& options = {});

/// Runs a program that needs no window to its end, without the display in its
/// environment (so it fails rather than opens one).
RunResult runWithoutDisplay(const std::vector<std::string>& argv, double timeoutSeconds = 120);

/// Takes from this process (and what it starts) the capabilities that let root
/// read and write any file. False when that is not possible here.
bool dropPermissionOverride();

/// Exit status a child uses to say that it could not drop the override.
constexpr int cannotDropPermissionOverride = 97;

/// The whole content of a file ("" when it cannot be read).
std::string readFile(const std::string& path);

/// The lines of a text, without their line ends (a last line without one counts).
std::vector<std::string> splitLines(const std::string& text);

}  // namespace testsupport
