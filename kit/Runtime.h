#pragma once
#include <string>

namespace kit {

// Process-wide state of the frame loop that applications read and set.

/// Frames per second measured over the last frames; 60 before the first frame.
float getFrameRate();
/// Ask the loop to run at this many frames per second; 0 or less: as fast as it can.
void setFrameRate(int framesPerSecond);
/// The target set by setFrameRate (0 when none is set).
int getTargetFrameRate();
/// Frames drawn since the loop started.
unsigned long long getFrameNum();

/// Width and height of the drawing area in pixels.
int getWindowWidth();
int getWindowHeight();

void setVerticalSync(bool on);
bool isVerticalSync();
void enableSmoothing();
void disableSmoothing();
bool isSmoothing();

/// The window's title. Without a window the title is only kept, so that tests can read it.
void setWindowTitle(const std::string& title);
std::string getWindowTitle();

/// Whether Escape ends the loop (on by default).
void setEscapeQuitsApp(bool quits);
bool escapeQuitsApp();

}  // namespace kit
