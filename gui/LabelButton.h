#pragma once
#include <string>

#include "gui/Button.h"

namespace gui {

/// A momentary button drawn as a box with its caption centred inside. Made with
/// width 0 the box takes its width from the caption; otherwise a caption that
/// does not fit is shortened character by character. While the value is true
/// the caption shows its shadow.
class LabelButton : public Button {
public:
    LabelButton(float width, bool value, const std::string& name, int fontKind, float height);

    void setParent(Widget* newParent) override;
    void setValue(bool b) override;

    virtual void initializeLabelled(const std::string& buttonName, bool* value, float width,
                                    float height, float x, float y, int fontKind, bool atLeft);

private:
    bool sizeToLabel = false;
    bool labelAtLeft = false;
};

}  // namespace gui
