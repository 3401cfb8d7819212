#pragma once
#include "Event.h"

namespace kit {

/// Argument of the events that carry nothing (update, draw, exit).
struct EventArgs {};

struct KeyEventArgs {
    int key = 0;
};

struct MouseEventArgs {
    int x = 0, y = 0;
    int button = 0;  ///< for drags: the button of the last press
};

struct ScrollEventArgs {
    int x = 0, y = 0;
    int steps = 0;  ///< wheel steps: positive up (away from the user), negative down
};

struct ResizeEventArgs {
    int width = 0, height = 0;
};

/// The application events of the frame loop. For each event the loop first calls
/// the application's own hook and then notifies these listeners in list order.
struct AppEvents {
    Event<EventArgs> update, draw, exit;
    Event<KeyEventArgs> keyPressed, keyReleased;
    Event<MouseEventArgs> mousePressed, mouseReleased, mouseDragged, mouseMoved;
    Event<ScrollEventArgs> mouseScrolled;
    Event<ResizeEventArgs> windowResized;
};

/// The process-wide application events that canvases register with.
AppEvents& appEvents();

// Mouse buttons and the special keys as the kit delivers them.
constexpr int mouseButtonLeft = 0, mouseButtonMiddle = 1, mouseButtonRight = 2;
constexpr int keyEscape = 27;
constexpr int keySpecialBase = 256;  ///< special keys arrive as 256 + the GLUT code
constexpr int keyLeft = 356, keyUp = 357, keyRight = 358, keyDown = 359;
constexpr int keyTab = 9;
constexpr int keyBackTab = 512;  ///< Shift+Tab, beyond every special key

}  // namespace kit
