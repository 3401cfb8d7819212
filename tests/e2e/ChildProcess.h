#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

/// How to start a child process.
struct LaunchOptions {
    std::string workingDir;               ///< empty: the test's own working directory
    std::string stdoutPath = "/dev/null";  ///< where its standard output goes
    std::string stderrPath = "/dev/null";
    std::vector<std::string> unsetVariables;  ///< removed from the child's environment
    std::vector<std::pair<std::string, std::string>> setVariables;  ///< set (or replaced) in it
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

/// What a short command printed and how it ended.
struct CommandResult {
    int status = -1;  ///< -1 when it did not end in time (it is killed then)
    std::string out;
    std::string err;
};

/// Runs a command to its end, bounded by `timeoutSeconds`.
CommandResult runCommand(const std::vector<std::string>& argv, double timeoutSeconds,
                         const LaunchOptions& options = {});

/// The whole content of a file ("" when it cannot be read).
std::string readFile(const std::string& path);

/// The lines of a text, without their line ends (a last line without one counts).
std::vector<std::string> splitLines(const std::string& text);

}  // namespace e2e
