#pragma once
#include <functional>
#include <string>

#include "Renderer.h"

namespace kit {

/// The loop's state behind the functions of Runtime.h; only the kit touches it.
struct RuntimeState {
    float frameRate = 60.0f;
    int targetFrameRate = 0;
    unsigned long long frameNum = 0;
    int windowWidth = 0, windowHeight = 0;
    bool verticalSync = false;
    bool smoothing = false;
    bool escapeQuits = true;
    /// Set by the window so that setVerticalSync reaches the display.
    std::function<void(bool)> applyVerticalSync;
    std::string windowTitle;
    /// Set by the window while it is open, so that setWindowTitle reaches it.
    std::function<void(const std::string&)> applyWindowTitle;
};

RuntimeState& runtimeState();

}  // namespace kit
