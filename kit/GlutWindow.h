#pragma once
#include <memory>
#include <string>

#include "App.h"

namespace kit {

/// The real window: freeglut and OpenGL. It only translates GLUT's callbacks
/// (and key and button codes) into calls of a kit::Loop.
class GlutWindow {
public:
    enum class Mode { windowed, fullscreen };

    /// Opens the window; false (with one line printed) when there is no display.
    bool setupOpenGL(int width, int height, Mode mode, const std::string& title = "framepair");

    /// After this many frames, write the window's pixels to a PNG and end the loop.
    void snapshotAfter(int frames, const std::string& pngPath);
    /// Run frames back to back, ignoring the target frame rate (benchmarks).
    void setPacing(bool on) { pacing_ = on; }

    /// Runs the application until Escape or the window is closed; takes ownership.
    /// Returns 0, or 1 when a requested snapshot could not be written.
    int runApp(std::unique_ptr<App> app);

private:
    bool opened_ = false;
    bool pacing_ = true;
    int snapshotFrames_ = 0;
    std::string snapshotPath_;
};

}  // namespace kit
