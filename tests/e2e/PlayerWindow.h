#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Process.h"
#include "Screenshot.h"
#include "Workspace.h"
#include "XDisplay.h"

namespace e2e {

using testsupport::ChildProcess;
using testsupport::LaunchOptions;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::RunResult;
using testsupport::splitLines;
using testsupport::Workspace;

/// The path of the framepair binary under test.
std::string playerBinary();

/// How framepair is started in a workspace: there, with the workspace's data/
/// as its data folder (FRAMEPAIR_DATA).
LaunchOptions launchIn(const Workspace& workspace);

/// Runs framepair to its end in a workspace (bounded by `seconds`), without or
/// with the display in its environment.
RunResult runPlayer(const Workspace& workspace, const std::vector<std::string>& args,
                    double seconds, bool withDisplay = true);

/// framepair running in its window, started in a workspace. The process is
/// stopped with the object if it still runs.
class PlayerWindow {
public:
    /// `withoutPermissionOverride`: started without root's power over file permissions.
    PlayerWindow(const Workspace& workspace, const std::vector<std::string>& args,
                 bool withoutPermissionOverride = false);

    /// True once the window is up (waited for in the constructor).
    bool opened() const { return place_.has_value(); }

    /// The window made this size, as a user drags its edge.
    bool resize(cv::Size size);
    /// A left click at a window position.
    bool click(cv::Point windowPosition);
    /// A key typed into the window (with the pointer moved off the panels first).
    bool key(const std::string& keyName);
    /// The pointer moved to a window position, without a click.
    bool pointTo(cv::Point windowPosition);
    /// A key typed with the pointer left where it is (in the window).
    bool keyAtPointer(const std::string& keyName);
    /// The wheel turned at a window position: steps > 0 up, < 0 down.
    bool wheel(cv::Point windowPosition, int steps);
    /// What the window shows now.
    Screenshot screenshot() const;
    /// The window's title now, as the X server holds it.
    std::string title() const;

    /// Its exit status once it has ended, nothing while it runs after `seconds`.
    std::optional<int> waitForExit(double seconds);
    /// What it printed so far: standard output, then standard error.
    std::string output() const { return readFile(stdoutPath_) + readFile(stderrPath_); }

private:
    DisplayHold hold_;
    std::string stdoutPath_, stderrPath_;
    std::unique_ptr<ChildProcess> process_;
    std::optional<WindowPlace> place_;
};

}  // namespace e2e
