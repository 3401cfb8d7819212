#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hardening {

/// How a program run by a test ended and what it printed.
struct RunResult {
    int status = -1;        ///< exit status; 128 + signal when killed; -1 when it timed out
    bool timedOut = false;
    std::string out, err;
};

struct RunOptions {
    std::string workingDir;  ///< empty: the test's own
    double timeoutSeconds = 60;
    /// Runs the program without the power to bypass file permissions, so a file
    /// without read rights is unreadable even when the tests run as root.
    bool withoutPermissionOverride = false;
    /// Variables set for the program (on top of this process's environment).
    std::vector<std::pair<std::string, std::string>> environment;
};

/// Runs argv to its end (killed after the timeout), capturing both outputs.
RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options);

/// Takes from this process (and what it starts) the capabilities that let root
/// read and write any file. False when that is not possible here.
bool dropPermissionOverride();

/// Exit status a child uses to say that it could not drop the override.
constexpr int cannotDropPermissionOverride = 97;

}  // namespace hardening
