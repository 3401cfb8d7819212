#pragma once
#include <memory>

#include "App.h"
#include "AppEvents.h"

namespace kit {

/// The order of things in the frame loop, without a window: the GLUT window only
/// translates its callbacks into these calls, and tests call them directly.
///
/// For every event the application's hook runs first, then the event's listeners
/// in list order. Mouse events are dropped until the first frame has been drawn.
/// Escape ends the loop after the application and the listeners have had it. The
/// exit hook and the exit event run exactly once.
class Loop {
public:
    /// Takes ownership of the application. width and height are the drawing area.
    Loop(std::unique_ptr<App> app, int width, int height);
    ~Loop();  ///< runs exit() if it has not run yet, then deletes the application
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    void setup();  ///< the application's setup, once
    /// One frame: update (hook, then listeners), then clear and draw (hook, then
    /// listeners). Measures the frame rate.
    void frame();

    void keyPressed(int key);
    void keyReleased(int key);
    void mousePressed(int x, int y, int button);
    void mouseReleased(int x, int y, int button);
    void mouseDragged(int x, int y);  ///< carries the button of the last press
    void mouseMoved(int x, int y);
    /// The wheel: steps > 0 up (away from the user), < 0 down.
    void mouseScrolled(int x, int y, int steps);
    void windowResized(int width, int height);

    /// Ends the loop: the exit hook, then the exit event; only the first call acts.
    void exit();
    bool running() const { return !exited_ && !quitRequested_; }
    /// True once Escape (or requestQuit) asked the loop to end.
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }

    /// Whether the next frame would show anything new: before the first frame, for a
    /// few frames after any input or resize (so every reaction to it is drawn), and
    /// while the application is animating. A window skips the frames that would not.
    bool wantsFrame() const;
    /// Frames still drawn after the last input when the application is not animating.
    static constexpr int kFramesAfterInput = 30;

    /// Seconds the caller should wait before the next frame to keep the target
    /// frame rate on average (0 when there is none or the frame is already due).
    double secondsUntilNextFrame() const;

    App& app() { return *app_; }
    /// The loop that is running now (the last one made), or nullptr.
    static Loop* current();

private:
    void markFrameTime();
    void noteInput() { framesAfterInput_ = kFramesAfterInput; }

    std::unique_ptr<App> app_;
    bool setupDone_ = false;
    bool firstFrameDrawn_ = false;
    bool exited_ = false;
    bool quitRequested_ = false;
    int lastButton_ = 0;
    double lastFrameStart_ = -1;
    double nextFrameDue_ = -1;  ///< when the next frame starts at the target rate
    int framesAfterInput_ = kFramesAfterInput;
};

}  // namespace kit
