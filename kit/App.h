#pragma once
#include <string>
#include <vector>

namespace kit {

/// Files dropped on the window.
struct DragInfo {
    std::vector<std::string> files;
    float x = 0, y = 0;
};

/// A message sent to the application.
struct Message {
    std::string text;
};

/// Base class of an application run by the kit's loop. Every hook is empty by
/// default; the loop calls the application's hook before the event's listeners.
class App {
public:
    virtual ~App() = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void windowResized(int /*width*/, int /*height*/) {}
    virtual void keyPressed(int /*key*/) {}
    virtual void keyReleased(int /*key*/) {}
    virtual void mouseMoved(int /*x*/, int /*y*/) {}
    virtual void mouseDragged(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mousePressed(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseReleased(int /*x*/, int /*y*/, int /*button*/) {}
    /// The wheel turned with the pointer at (x, y): steps > 0 away from the user (up).
    virtual void mouseScrolled(int /*x*/, int /*y*/, int /*steps*/) {}
    virtual void windowEntered(bool /*entered*/) {}
    virtual void dragEvent(DragInfo /*info*/) {}
    virtual void gotMessage(Message /*message*/) {}

    /// Whether the picture changes on its own (something plays, or background work
    /// will change what is shown). While it does not and no input came in for a few
    /// frames, the window is not redrawn.
    virtual bool isAnimating() const { return true; }

    /// The last pointer position the loop saw; the kit keeps it for the application.
    int mouseX = 0, mouseY = 0;
};

}  // namespace kit
