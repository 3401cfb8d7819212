#pragma once
#include <memory>
#include <string>

#include "gui/Label.h"
#include "gui/Widget.h"

namespace gui {

/// Base of the controls that carry a label (buttons, toggles, sliders, images).
/// The control makes its label, marks it embedded and places it; visibility and
/// modality are passed on to it. The control holds the label until a canvas
/// adopts it (releaseLabel); from then on the canvas owns and draws it as a
/// widget of its own.
class WidgetWithLabel : public Widget {
public:
    ~WidgetWithLabel() override;

    void setVisible(bool v) override;
    bool hasLabel() const override;
    void setModal(bool m) override;

    virtual Label* labelWidget() const;
    /// Swaps red, green and blue of the back and fill colours; each keeps its alpha.
    virtual void swapBackAndFill();

    /// Hands the label over to a new owner (the canvas); null once handed over.
    std::unique_ptr<Label> releaseLabel();

protected:
    /// Makes the label named after this control, attached to its rectangle and
    /// embedded, with this control as the label's parent.
    void createLabel(float x, float y, const std::string& text, int fontKind);

    Label* label = nullptr;  ///< owned by ownedLabel until a canvas adopts it

private:
    std::unique_ptr<Label> ownedLabel;
};

}  // namespace gui
