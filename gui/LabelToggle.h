#pragma once
#include <string>

#include "gui/Toggle.h"

namespace gui {

/// A latching toggle drawn as a box with its caption centred inside; sized and
/// shortened like a label button, keeping four paddings more room for the caption.
class LabelToggle : public Toggle {
public:
    LabelToggle(float width, bool value, const std::string& name, int fontKind, float height);

    void setParent(Widget* newParent) override;

    virtual void initializeLabelled(const std::string& toggleName, bool* value, float width,
                                    float height, float x, float y, int fontKind, bool atLeft);

private:
    bool sizeToLabel = false;
    bool labelAtLeft = false;
};

}  // namespace gui
