/*
 * Turns pointer events into a boolean value and the highlights that go with it. The value is
 * reached through valueCell, which points either at ownedCell or at a bool the caller supplies.
 * Mouse handlers test the pointer with inHitRegion, set state, and call flip where the value must
 * change; onStateChanged then turns state into highlight flags. An initialise method has to run
 * before setParent or placeLabelInsideBox, since both use the rectangles and label it creates.
 */
#include "gui/Button.h"

#include <cmath>

#include "kit/Graphics.h"

namespace gui {

namespace {

/// Drops the last character of UTF-8 text (all bytes of it).
void dropLastCharacter(std::string& text) {
    // Bytes go from the back: for 61 C3 A9, A9 is a continuation byte, so the loop goes on, and C3
    // ends it, leaving 61.
    while (!text.empty()) {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80) break;  // not a continuation byte: a whole character went
    }
}

}  // namespace

Button::Button(const std::string& name, bool value, float width, float height, float x, float y,
               int fontKind) {
    // Must be false before initialize runs: the pointer passed there is to a parameter that dies
    // with this call, so setUpValueCell has to copy the value.
    valueCellExternal = false;
    initialize(name, &value, width, height, x, y, fontKind);
}

Button::~Button() = default;

void Button::initialize(const std::string& buttonName, bool* value, float width, float height,
                        float x, float y, int fontKind) {
    rect = std::make_unique<Rect>(x, y, width, height);
    name = buttonName;
    kind = kindButton;
    paddedRect =
        std::make_unique<Rect>(-padding, -padding, width + 2 * padding, height + 2 * padding);
    // With rect as parent, the padded rectangle's -padding offset is relative to the box and
    // follows it when it moves.
    paddedRect->parent = rect.get();
    createLabel(width + padding, 0.0f, buttonName, fontKind);
    showsLabel = true;
    label->setVisible(true);
    setUpValueCell(value);
}

// A subclass that wants the caller's bool used directly must set valueCellExternal before this
// call, because setUpValueCell reads it at the end.
void Button::initializeLabelledBox(const std::string& buttonName, bool* value, float width,
                                   float height, float x, float y, int fontKind, int widgetKind) {
    rect = std::make_unique<Rect>(x, y, width, height);
    name = buttonName;
    createLabel(0.0f, 0.0f, buttonName, fontKind);
    kind = widgetKind;
    // The real size is set once the label is measured, in setParent.
    paddedRect = std::make_unique<Rect>(-padding, -padding, 2 * padding, 2 * padding);
    paddedRect->parent = rect.get();
    showsLabel = true;
    setUpValueCell(value);
}

void Button::setUpValueCell(bool* value) {
    if (valueCellExternal) {
        valueCell = value;
    } else {
        ownedCell = std::make_unique<bool>(*value);
        valueCell = ownedCell.get();
    }
    setValue(*value);
}

void Button::setValue(bool b) {
    *valueCell = b;
    fillShown = b;
}

// The bound bool's current value wins over the button's old one, and no change is reported.
void Button::bindValue(bool* cell) {
    ownedCell.reset();
    valueCellExternal = true;
    valueCell = cell;
    setValue(*cell);
}

void Button::paintFill() {
    // Reads the cell itself, so a bound bool changed directly by its owner shows at the next draw
    // without setValue.
    if (!*valueCell) return;
    kit::fill();
    kit::setColor(fillColor);
    rect->draw();
}

bool Button::inHitRegion(float x, float y) const {
    if (rect->contains(x, y)) return true;
    return label && label->isVisible() && label->paddedBounds()->contains(x, y);
}

bool Button::hitTest(float x, float y) {
    if (!visible) return false;
    return inHitRegion(x, y);
}

void Button::flip() {
    // The value is stored before the report, so a listener that calls getValue sees the new one.
    setValue(!*valueCell);
    reportChange(this);
}

void Button::setStateAndNotify(int newState) {
    state = newState;
    onStateChanged();
}

void Button::onMouseMove(int x, int y) {
    setStateAndNotify(inHitRegion(static_cast<float>(x), static_cast<float>(y)) ? stateOver
                                                                                : stateNormal);
}

void Button::onMousePress(int x, int y, int) {
    if (inHitRegion(static_cast<float>(x), static_cast<float>(y))) {
        pressedInside = true;
        // state is set before flip, so listeners run with it already updated; the highlights
        // follow once they return.
        state = stateDown;
        flip();
        onStateChanged();
    } else {
        setStateAndNotify(stateNormal);
    }
}

void Button::onMouseDrag(int x, int y, int) {
    // Once a drag has left the hit region, pressedInside is false, so dragging back in does not
    // press again and the later release does not flip a second time.
    if (!pressedInside) return;
    if (inHitRegion(static_cast<float>(x), static_cast<float>(y))) {
        setStateAndNotify(stateDown);
    } else {
        // Dragging off a held button lets go of it at once.
        pressedInside = false;
        state = stateNormal;
        flip();
        onStateChanged();
    }
}

void Button::onMouseRelease(int x, int y, int) {
    if (pressedInside) {
        state = inHitRegion(static_cast<float>(x), static_cast<float>(y)) ? stateOver : stateNormal;
        flip();
        onStateChanged();
    } else {
        setStateAndNotify(stateNormal);
    }
    pressedInside = false;
}

void Button::onStateChanged() {
    fillHighlightShown = state == stateDown;
    outlineHighlightShown = state == stateOver;
    if (!label) return;
    label->setFillShown(state == stateNormal);
    label->setFillHighlightShown(state != stateNormal);
}

// Needs a label. For a 16 high box and a 10 high label, y becomes 8 - 5 = 3, which centres the
// label on the box.
void Button::setParent(Widget* newParent) {
    parent = newParent;
    const Rect* labelRect = label->bounds();
    label->bounds()->x = rect->width + 2 * padding;
    label->bounds()->y = rect->height * 0.5f - labelRect->height * 0.5f;
    // The three paddings are the margin left of the box, the gap before the label and the margin
    // after it. With padding 2, a box of 16 and a padded label of 44, the width is 66.
    const float width = showsLabel ? label->paddedBounds()->width + rect->width + 3 * padding
                                   : rect->width + 2 * padding;
    paddedRect->setWidth(width);
}

void Button::placeLabelInsideBox(Widget* newParent, bool sizeToLabel, bool labelAtLeft,
                                 float extraRoom) {
    parent = newParent;
    const float neededHeight = label->paddedBounds()->height + 2 * padding;
    // The box only grows here; one already tall enough keeps its height.
    if (rect->height == 0 || rect->height < neededHeight) rect->setHeight(neededHeight);
    label->setParent(this);
    label->attachRectTo(rect.get());

    if (sizeToLabel) {
        rect->setWidth(label->paddedBounds()->width + 2 * padding);
    } else {
        std::string caption = label->getText();
        // Cuts whole characters until the caption plus extraRoom fits, measuring the label again
        // after each setText. An empty caption ends the loop even if the box is still too narrow.
        while (!caption.empty() && rect->width < label->bounds()->width + extraRoom) {
            dropLastCharacter(caption);
            label->setText(caption);
        }
    }

    Rect* labelRect = label->bounds();
    // Truncation keeps the label on whole coordinates. Centred in a box 100 wide with padding 2, a
    // label of 41 gets x = 50 - 20.5 - 1 = 28.5, cut to 28.
    labelRect->y = std::trunc(rect->height * 0.5f - labelRect->height * 0.5f);
    labelRect->x = labelAtLeft
                       ? padding
                       : std::trunc(rect->width * 0.5f - labelRect->width * 0.5f - padding * 0.5f);
    paddedRect->setHeight(rect->height + 2 * padding);
    paddedRect->setWidth(rect->width + 2 * padding);
}

void Button::setVisible(bool v) {
    visible = v;
    // Showing the button again must not reveal a label that showsLabel keeps hidden.
    if (label) label->setVisible(v && showsLabel);
}

}  // namespace gui
