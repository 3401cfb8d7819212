/*
 * Builds a momentary button around its caption. Set-up only records how the box is to be sized;
 * setParent does the fitting, once the canvas has given the caption its font.
 */
#include "gui/LabelButton.h"

namespace gui {

LabelButton::LabelButton(float width, bool value, const std::string& name, int fontKind,
                         float height) {
    valueCellExternal = false;
    initializeLabelled(name, &value, width, height, 0.0f, 0.0f, fontKind, false);
}

void LabelButton::initializeLabelled(const std::string& buttonName, bool* value, float width,
                                     float height, float x, float y, int fontKind, bool atLeft) {
    labelAtLeft = atLeft;
    // Noted now, since the rectangle's width may change when the caption is placed.
    sizeToLabel = width == 0;
    initializeLabelledBox(buttonName, value, width, height, x, y, fontKind, kindLabelButton);
}

void LabelButton::setParent(Widget* newParent) {
    placeLabelInsideBox(newParent, sizeToLabel, labelAtLeft, 0.0f);
}

void LabelButton::setValue(bool b) {
    Button::setValue(b);
    // Label::paintBack draws the shadow from this flag.
    if (label) label->setBackShown(b);
}

}  // namespace gui
