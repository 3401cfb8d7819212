#pragma once

#include <optional>
#include <string>

#include <opencv2/core.hpp>

struct _XDisplay;  // Xlib's connection, kept out of the tests' headers

namespace e2e {

/// The X display the tests run on: the one in DISPLAY (xvfb-run gives one), or
/// else a private Xvfb started on first use and stopped when the tests end.
/// Returns the display name, "" when none could be had.
std::string testDisplay();

/// A connection to the test display kept open while the object lives. An X
/// server resets when its last client leaves, and a program that connects right
/// then can be refused; holding a connection keeps the server from resetting
/// between the programs a test starts.
class DisplayHold {
public:
    DisplayHold();  ///< waits up to a few seconds for the display to accept it
    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;
    bool held() const { return display_ != nullptr; }

private:
    ::_XDisplay* display_ = nullptr;
};

/// A top-level window: its X id and where its drawing area lies on the screen.
struct WindowPlace {
    std::string id;
    cv::Point origin;  ///< screen position of the window's pixel (0, 0)
    cv::Size size;
};

/// The shown window whose whole title matches this regular expression, if there is one.
std::optional<WindowPlace> findWindow(const std::string& title);
/// A window's title (xdotool's getwindowname); "" when it cannot be read.
std::string windowName(const std::string& id);

/// Asks for a window's drawing area to be this size; true once it is.
bool resizeWindow(const std::string& id, cv::Size size);

/// Moves the pointer to a screen position and clicks the left button there.
bool clickAt(cv::Point screen);
/// Moves the pointer to a screen position without clicking.
bool movePointer(cv::Point screen);
/// Types one key (an X key name: "d", "space", "Escape") to the focused window.
bool pressKey(const std::string& keyName);
/// The wheel turned `steps` steps at a screen point: positive up, negative down.
bool wheelAt(cv::Point screen, int steps);

/// The whole screen (BGR) as the X server holds it; empty when it could not be read.
cv::Mat grabScreen();

}  // namespace e2e
