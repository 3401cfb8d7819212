/*
 * Builds a latching toggle around its caption, recording the sizing mode at set-up and leaving the
 * fitting to setParent, when the caption can be measured.
 */
#include "gui/LabelToggle.h"

namespace gui {

LabelToggle::LabelToggle(float width, bool value, const std::string& name, int fontKind,
                         float height) {
    valueCellExternal = false;
    initializeLabelled(name, &value, width, height, 0.0f, 0.0f, fontKind, false);
}

void LabelToggle::initializeLabelled(const std::string& toggleName, bool* value, float width,
                                     float height, float x, float y, int fontKind, bool atLeft) {
    labelAtLeft = atLeft;
    sizeToLabel = width == 0;
    initializeLabelledBox(toggleName, value, width, height, x, y, fontKind, kindLabelToggle);
}

void LabelToggle::setParent(Widget* newParent) {
    // The last argument is the extra room for the caption: 12 for a padding of 3, where the label
    // button passes 0.
    placeLabelInsideBox(newParent, sizeToLabel, labelAtLeft, 4 * padding);
}

}  // namespace gui
