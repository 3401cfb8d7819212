/*
 * Starts the player in a workspace, either to completion through runPlayer or as a PlayerWindow
 * that tests drive with clicks, keys and screenshots. The constructor launches the process and
 * polls for its window; the place found there turns window positions into screen positions for the
 * later calls. Without a place, input calls return false and screenshots come back empty, so tests
 * check opened() first.
 */
#include "PlayerWindow.h"

#include <chrono>
#include <thread>

#include "SanitizedRun.h"

namespace e2e {

namespace {

constexpr double windowTimeout = 10.0;

}  // namespace

std::string playerBinary() { return FRAMEPAIR_BINARY; }

LaunchOptions launchIn(const Workspace& workspace) {
    LaunchOptions options;
    options.workingDir = workspace.path();
    options.setVariables = testsupport::sanitizedRunEnvironment();
    // Appended after the assignment above, which would otherwise overwrite it.
    options.setVariables.emplace_back("FRAMEPAIR_DATA", workspace.file("data"));
    return options;
}

RunResult runPlayer(const Workspace& workspace, const std::vector<std::string>& args,
                    double seconds, bool withDisplay) {
    std::vector<std::string> argv{playerBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    LaunchOptions options = launchIn(workspace);
    if (!withDisplay) options.unsetVariables = {"DISPLAY"};
    options.timeoutSeconds = seconds;
    return runProgram(argv, options);
}

PlayerWindow::PlayerWindow(const Workspace& workspace, const std::vector<std::string>& args,
                           bool withoutPermissionOverride)
    : stdoutPath_(workspace.file("player.out")), stderrPath_(workspace.file("player.err")) {
    // Without the display hold nothing is launched: process_ and place_ stay empty, and
    // waitForExit returns nothing.
    if (!hold_.held()) return;
    std::vector<std::string> argv{playerBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    LaunchOptions options = launchIn(workspace);
    options.stdoutPath = stdoutPath_;
    options.stderrPath = stderrPath_;
    options.withoutPermissionOverride = withoutPermissionOverride;
    process_ = std::make_unique<ChildProcess>(argv, options);

    // Wait for the window, but not for a player that has already given up.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(windowTimeout);
    // The window can match before its first frame is drawn, so opened() does not mean a picture is
    // showing. If the loop ends without a match, process_ is still kept, so output() and
    // waitForExit() can tell what happened.
    while (process_->running() && std::chrono::steady_clock::now() < deadline) {
        // "framepair" until the first frame is drawn, then the files and frames after it.
        place_ = findWindow("framepair( .*)?");
        if (place_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool PlayerWindow::resize(cv::Size size) {
    if (!place_ || !resizeWindow(place_->id, size)) return false;
    // key() works out its pointer position from this size, so a stale one could put the pointer
    // outside a shrunken window.
    place_->size = size;
    return true;
}

bool PlayerWindow::click(cv::Point windowPosition) {
    return place_ && clickAt(place_->origin + windowPosition);
}

bool PlayerWindow::key(const std::string& keyName) {
    // Without a window manager the keyboard follows the pointer: keep it in the
    // window, on the background right of the panels' bottom row.
    if (!place_) return false;
    // In a 1000 x 560 window this is (950, 540), relative to the window's corner.
    const cv::Point background(place_->size.width - 50, place_->size.height - 20);
    return movePointer(place_->origin + background) && pressKey(keyName);
}

bool PlayerWindow::pointTo(cv::Point windowPosition) {
    return place_ && movePointer(place_->origin + windowPosition);
}

bool PlayerWindow::wheel(cv::Point windowPosition, int steps) {
    return place_ && wheelAt(place_->origin + windowPosition, steps);
}

bool PlayerWindow::keyAtPointer(const std::string& keyName) { return place_ && pressKey(keyName); }

std::optional<int> PlayerWindow::waitForExit(double seconds) {
    // An empty result therefore also covers a player that was never started.
    if (!process_) return std::nullopt;
    return process_->waitForExit(seconds);
}

std::string PlayerWindow::title() const { return place_ ? windowName(place_->id) : ""; }

Screenshot PlayerWindow::screenshot() const {
    if (!place_) return {};
    // The grab is of the screen, so the origin goes along to let callers use window positions.
    return Screenshot(grabScreen(), place_->origin);
}

}  // namespace e2e
