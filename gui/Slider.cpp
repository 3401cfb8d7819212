/*
 * Turns pointer positions and arrow keys into a value, and draws that value as a bar with a label.
 * The normalised value is the master copy: setValue and setValueFromPoint change it, then bring
 * valueCell and the label text into line. Input handlers update the value before they call
 * reportChange, so a listener reads the new one. The state they set decides, through
 * onStateChanged, which highlights are painted and whether keys are accepted. The label is made in
 * initialize and must exist by the time setParent places it.
 */
#include "gui/Slider.h"

#include <cmath>
#include <sstream>

#include "kit/AppEvents.h"
#include "kit/Graphics.h"

namespace gui {

Slider::Slider(float width, float height, float minimum, float maximum, float initialValue,
               const std::string& name) {
    initialize(name, minimum, maximum, &initialValue, width, height, 0.0f, 0.0f);
}

Slider::~Slider() = default;

void Slider::initialize(const std::string& sliderName, float min, float max, float* initialValue,
                        float width, float height, float x, float y) {
    rect = std::make_unique<Rect>(x, y, width, height);
    name = sliderName;
    // Equal sides count as vertical. The kind has to be set before the label text is chosen below,
    // because isHorizontal reads it.
    kind = height < width ? kindSliderHorizontal : kindSliderVertical;
    // The height is replaced once the label is placed, in setParent.
    paddedRect = std::make_unique<Rect>(-padding, -padding, width + 2 * padding, height + padding);
    paddedRect->parent = rect.get();
    fillShown = true;
    float raw = *initialValue;
    valueCell = std::make_unique<float>(raw);
    valueDecimals = 2;
    maximum = max;
    minimum = min;
    if (raw > maximum) raw = maximum;
    if (raw < minimum) raw = minimum;
    // The stored position is a fraction of the range: 50 in a range of 0 to 200 becomes 0.25.
    value = mapLinear(raw, minimum, maximum, 0.0f, 1.0f, true);

    // A horizontal label is first sized for the widest value, the maximum.
    const std::string text = isHorizontal() ? name + ": " + formatValue(maximum) : name;
    createLabel(0.0f, height + padding, text, fontSmall);

    // One key press moves a hundredth of the range, so 0 to 200 gives steps of 2; fabs keeps the
    // step from being negative.
    const float rangeWidth = std::fabs(maximum - minimum);
    increment = rangeWidth / 100.0f;
}

std::string Slider::formatValue(float rangeValue) const {
    std::ostringstream out;
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(valueDecimals);
    out << rangeValue;
    return out.str();
}

float Slider::getRangeValue() const { return mapLinear(value, 0.0f, 1.0f, minimum, maximum, true); }

// The cell is written from the clamped position, not from the argument: 130 in a range of 0 to 100
// stores position 1 and puts 100 in the cell.
void Slider::setValue(float rangeValue) {
    value = mapLinear(rangeValue, minimum, maximum, 0.0f, 1.0f, true);
    *valueCell = getRangeValue();
    refreshLabel();
}

// The range value must be read before the maximum changes, since the position alone would then
// mean another value. At 50 in 0 to 100, a new maximum of 200 moves the position from 0.5 to 0.25,
// while a maximum of 40 clamps the value to 40. The key step is not recomputed.
void Slider::setMaximum(float newMaximum) {
    const float rangeValue = getRangeValue();
    maximum = newMaximum;
    setValue(rangeValue);
}

void Slider::refreshLabel() {
    if (isHorizontal() && label) label->setText(name + ": " + formatValue(getRangeValue()));
}

void Slider::setValueFromPoint(float x, float y) {
    const Point p = rect->relativePoint(x, y);
    // Points are measured from the top, so a vertical bar is flipped: a quarter of the way down
    // gives 0.75. A drag beyond the bar gives values outside 0 to 1, hence the clamping that
    // follows.
    value = isHorizontal() ? p.x : 1.0f - p.y;
    if (value > 1.0f)
        value = 1.0f;
    else if (value < 0.0f)
        value = 0.0f;
    *valueCell = getRangeValue();
    refreshLabel();
}

void Slider::drawValueBar(kit::Color color) {
    kit::fill();
    kit::setColor(color);
    const float ax = rect->absoluteX();
    const float ay = rect->absoluteY();
    const float w = rect->width;
    const float h = rect->height;
    if (isHorizontal())
        kit::drawRect(ax, ay, value * w, h);
    else
        kit::drawRect(ax, ay + h, w, -(h * value));  // from the bottom edge upwards
}

void Slider::paintFill() {
    if (fillShown) drawValueBar(fillColor);
}

void Slider::paintFillHighlight() {
    if (!fillHighlightShown) return;
    drawValueBar(fillHighlightColor);
    if (isHorizontal() || !label) return;
    // The value, right of the bar and level with the top of the fill.
    const float ax = rect->absoluteX();
    const float ay = rect->absoluteY();
    const float h = rect->height;
    const float x = rect->width + ax + padding;
    // The baseline sits half a label height below the top of the fill. With ay 10, h 100, value
    // 0.25 and a label 12 high, the fill ends at 85 and the text stands at 91.
    const float y = label->bounds()->height * 0.5f + ay + h - value * h;
    label->drawTextAt(x, y, formatValue(getRangeValue()));
}

void Slider::setStateAndNotify(int newState) {
    state = newState;
    onStateChanged();
}

void Slider::onMouseMove(int x, int y) {
    const bool inside = rect->contains(static_cast<float>(x), static_cast<float>(y));
    setStateAndNotify(inside ? stateOver : stateNormal);
}

void Slider::onMousePress(int x, int y, int) {
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    if (rect->contains(px, py)) {
        pressedInside = true;
        state = stateDown;
        setValueFromPoint(px, py);
        reportChange(this);
        onStateChanged();
    } else {
        setStateAndNotify(stateNormal);
    }
}

// pressedInside, not the pointer's place, decides here, so a drag begun on the bar goes on
// changing the value outside it, and one begun elsewhere never does.
void Slider::onMouseDrag(int x, int y, int) {
    if (pressedInside) {
        state = stateDown;
        setValueFromPoint(static_cast<float>(x), static_cast<float>(y));
        reportChange(this);
        onStateChanged();
    } else {
        setStateAndNotify(stateNormal);
    }
}

void Slider::onMouseRelease(int x, int y, int) {
    if (pressedInside) {
        // The state becomes over even when the release lands outside the bar; a later onMouseMove
        // sets it from the actual position.
        state = stateOver;
        setValueFromPoint(static_cast<float>(x), static_cast<float>(y));
        reportChange(this);
        onStateChanged();
    } else {
        setStateAndNotify(stateNormal);
    }
    pressedInside = false;
}

// Keys are ignored while the bar is pressed as well as when it is not hovered. Other keys return
// before the report, but an arrow key at the end of the range still reports although the value
// stays clamped.
void Slider::onKeyPress(int key) {
    if (state != stateOver) return;
    switch (key) {
        case kit::keyLeft:
        case kit::keyDown: setValue(getRangeValue() - increment); break;
        case kit::keyUp:
        case kit::keyRight: setValue(getRangeValue() + increment); break;
        default: return;
    }
    reportChange(this);
}

void Slider::setParent(Widget* newParent) {
    parent = newParent;
    label->bounds()->y = rect->height + padding;
    paddedRect->setHeight(label->paddedBounds()->height + rect->height + padding);
    paddedRect->x = -padding;
    paddedRect->y = -padding;
    if (paddedRect->width < label->paddedBounds()->width)
        paddedRect->setWidth(label->paddedBounds()->width);
    *valueCell = getRangeValue();
    // Refreshing comes last because the width test above needs the text made in initialize: a
    // horizontal label then still shows the maximum, and room is reserved for that.
    refreshLabel();
}

void Slider::setWidth(float width) {
    rect->setWidth(width);
    // Starting again from the bar's own width lets the padded rectangle shrink with a shorter bar
    // before the label's width is applied as a lower limit. The normalised value needs no
    // adjustment.
    paddedRect->setWidth(width + 2 * padding);
    if (label && paddedRect->width < label->paddedBounds()->width)
        paddedRect->setWidth(label->paddedBounds()->width);
}

void Slider::setPaddedShown(bool shown) {
    paddedShown = shown;
    if (label) label->setPaddedShown(false);
}

void Slider::setPaddedOutlineShown(bool shown) {
    paddedOutlineShown = shown;
    if (label) label->setPaddedOutlineShown(false);
}

// While pressed, the label swaps its normal fill for the highlight; the outline highlight covers
// both hovering and pressing.
void Slider::onStateChanged() {
    outlineHighlightShown = state != stateNormal;
    fillHighlightShown = state == stateDown;
    if (!label) return;
    label->setFillShown(state != stateDown);
    label->setFillHighlightShown(state == stateDown);
}

bool Slider::isDragWidget() const { return true; }

}  // namespace gui
