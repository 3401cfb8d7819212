/*
 * Splits a click over two handlers: a press only arms the toggle through pressedInside, and the
 * release flips the value if the pointer is still in the hit region.
 */
#include "gui/Toggle.h"

namespace gui {

Toggle::Toggle(float x, float y, float width, float height, bool value, const std::string& name,
               int fontKind)
    : Button(name, value, width, height, x, y, fontKind) {
    kind = kindToggle;
}

void Toggle::onMousePress(int x, int y, int) {
    if (inHitRegion(static_cast<float>(x), static_cast<float>(y))) {
        pressedInside = true;
        setStateAndNotify(stateDown);
    } else {
        setStateAndNotify(stateNormal);
    }
}

void Toggle::onMouseDrag(int, int, int) {
    // The pointer's position is ignored, so an armed toggle looks pressed even while the pointer
    // is off it.
    setStateAndNotify(pressedInside ? stateDown : stateNormal);
}

void Toggle::onMouseRelease(int x, int y, int) {
    if (pressedInside && inHitRegion(static_cast<float>(x), static_cast<float>(y))) {
        setValue(!*valueCell);
        state = stateOver;
        reportChange(this);
        onStateChanged();
    } else {
        setStateAndNotify(stateNormal);
    }
    // Cleared on both paths, so a later release without its own press cannot flip the value.
    pressedInside = false;
}

void Toggle::setPaddedShown(bool shown) {
    paddedShown = shown;
    if (label) label->setPaddedShown(false);
}

void Toggle::setPaddedOutlineShown(bool shown) {
    paddedOutlineShown = shown;
    if (label) label->setPaddedOutlineShown(false);
}

}  // namespace gui
