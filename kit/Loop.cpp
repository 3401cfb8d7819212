/*
 * Drives one application through setup, frames, input and exit, calling its hook before the
 * listeners of the matching event. Size, frame rate and frame number live in the shared runtime
 * state, which the constructor resets along with the style. Input restarts a countdown of frames
 * that wantsFrame consults, and markFrameTime plans the due time that secondsUntilNextFrame
 * reports. The caller does the waiting and checks running(); a quit request by itself stops
 * nothing here.
 */
#include "kit/Loop.h"

#include <algorithm>
#include <chrono>

#include "kit/Graphics.h"
#include "kit/Renderer.h"
#include "kit/RuntimeState.h"

namespace kit {

namespace {

Loop* currentLoop = nullptr;

double nowSeconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

}  // namespace

Loop::Loop(std::unique_ptr<App> app, int width, int height) : app_(std::move(app)) {
    RuntimeState& state = runtimeState();
    state.windowWidth = width;
    state.windowHeight = height;
    state.frameRate = 60.0f;
    state.targetFrameRate = 0;
    state.frameNum = 0;
    resetStyle();
    currentLoop = this;
}

Loop::~Loop() {
    // The exit hook needs the application, so it runs before the reset. The current loop is
    // cleared last, and only if a newer loop has not replaced it.
    exit();
    app_.reset();
    if (currentLoop == this) currentLoop = nullptr;
}

Loop* Loop::current() { return currentLoop; }

void Loop::setup() {
    if (setupDone_) return;
    // Set before the hook runs, so a setup that calls back into this method does not start again.
    setupDone_ = true;
    app_->setup();
}

void Loop::markFrameTime() {
    const double now = nowSeconds();
    if (lastFrameStart_ >= 0) {
        const double elapsed = now - lastFrameStart_;
        if (elapsed > 0) {
            // Smoothed, so the figure does not jump with every frame.
            RuntimeState& state = runtimeState();
            // With a figure of 60 and a frame that took 0.02 s (50 per second), the new figure is
            // 54 + 5 = 59.
            state.frameRate = static_cast<float>(0.9 * state.frameRate + 0.1 * (1.0 / elapsed));
        }
    }
    lastFrameStart_ = now;
    // Frames are due a period after the last one was due, not after it started: a frame
    // that starts late (a wait that overslept, a slow frame) is followed by one that comes
    // sooner, so the rate holds on average. More than a frame behind (paused, or frames
    // slower than the rate) the count starts again from now instead of rushing to catch up.
    const int target = runtimeState().targetFrameRate;
    if (target <= 0) {
        nextFrameDue_ = -1;
        return;
    }
    const double period = 1.0 / target;
    // At 50 frames per second the period is 0.02 s. A frame due at 1.000 that starts at 1.005 puts
    // the next at 1.020; one that starts at 1.030 is over a period late, so the next is due at
    // 1.050.
    const bool behind = nextFrameDue_ < 0 || now - nextFrameDue_ > period;
    nextFrameDue_ = behind ? now + period : nextFrameDue_ + period;
}

void Loop::frame() {
    if (exited_) return;
    markFrameTime();
    // Each frame starts from the default style and an empty stack, but the background colour is
    // kept. Nothing resets it between update and draw, so a style set in update still applies in
    // draw.
    resetStyle();
    EventArgs args;

    app_->update();
    appEvents().update.notify(args);

    renderer().clear(getBackground());
    app_->draw();
    appEvents().draw.notify(args);

    firstFrameDrawn_ = true;
    ++runtimeState().frameNum;
    if (framesAfterInput_ > 0) --framesAfterInput_;
}

bool Loop::wantsFrame() const {
    if (exited_) return false;
    return !firstFrameDrawn_ || framesAfterInput_ > 0 || app_->isAnimating();
}

double Loop::secondsUntilNextFrame() const {
    if (runtimeState().targetFrameRate <= 0 || nextFrameDue_ < 0) return 0;
    return std::max(0.0, nextFrameDue_ - nowSeconds());
}

void Loop::keyPressed(int key) {
    if (exited_) return;
    noteInput();
    app_->keyPressed(key);
    KeyEventArgs args{key};
    appEvents().keyPressed.notify(args);
    // The setting is read after the hook and the listeners, so either can still change it for this
    // very key press.
    if (key == keyEscape && runtimeState().escapeQuits) quitRequested_ = true;
}

void Loop::keyReleased(int key) {
    if (exited_) return;
    noteInput();
    app_->keyReleased(key);
    KeyEventArgs args{key};
    appEvents().keyReleased.notify(args);
}

void Loop::mousePressed(int x, int y, int button) {
    if (exited_ || !firstFrameDrawn_) return;
    noteInput();
    // Kept for mouseDragged, which receives no button of its own; a release does not clear it.
    lastButton_ = button;
    app_->mouseX = x;
    app_->mouseY = y;
    app_->mousePressed(x, y, button);
    MouseEventArgs args{x, y, button};
    appEvents().mousePressed.notify(args);
}

void Loop::mouseReleased(int x, int y, int button) {
    if (exited_ || !firstFrameDrawn_) return;
    noteInput();
    app_->mouseX = x;
    app_->mouseY = y;
    app_->mouseReleased(x, y, button);
    MouseEventArgs args{x, y, button};
    appEvents().mouseReleased.notify(args);
}

void Loop::mouseDragged(int x, int y) {
    if (exited_ || !firstFrameDrawn_) return;
    noteInput();
    app_->mouseX = x;
    app_->mouseY = y;
    app_->mouseDragged(x, y, lastButton_);
    MouseEventArgs args{x, y, lastButton_};
    appEvents().mouseDragged.notify(args);
}

void Loop::mouseMoved(int x, int y) {
    if (exited_ || !firstFrameDrawn_) return;
    noteInput();
    app_->mouseX = x;
    app_->mouseY = y;
    app_->mouseMoved(x, y);
    MouseEventArgs args{x, y, 0};
    appEvents().mouseMoved.notify(args);
}

void Loop::mouseScrolled(int x, int y, int steps) {
    if (exited_ || !firstFrameDrawn_) return;
    noteInput();
    app_->mouseX = x;
    app_->mouseY = y;
    app_->mouseScrolled(x, y, steps);
    ScrollEventArgs args{x, y, steps};
    appEvents().mouseScrolled.notify(args);
}

void Loop::windowResized(int width, int height) {
    if (exited_) return;
    noteInput();
    // Stored before the hook runs, so getWindowWidth and getWindowHeight already give the new size
    // inside it.
    runtimeState().windowWidth = width;
    runtimeState().windowHeight = height;
    app_->windowResized(width, height);
    ResizeEventArgs args{width, height};
    appEvents().windowResized.notify(args);
}

void Loop::exit() {
    if (exited_) return;
    // Set first so that a nested call returns at once; from here on frames and input events are
    // dropped.
    exited_ = true;
    app_->exit();
    EventArgs args;
    appEvents().exit.notify(args);
}

}  // namespace kit
