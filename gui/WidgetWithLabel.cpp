/*
 * Builds a control's label and forwards visibility and modality to it through a raw pointer. That
 * pointer stays set when ownership moves out, so forwarding carries on after the hand-over; before
 * createLabel it is null and forwarding is skipped.
 */
#include "gui/WidgetWithLabel.h"

namespace gui {

WidgetWithLabel::~WidgetWithLabel() = default;

void WidgetWithLabel::setVisible(bool v) {
    visible = v;
    if (label) label->setVisible(v);
}

bool WidgetWithLabel::hasLabel() const { return true; }

void WidgetWithLabel::setModal(bool m) {
    modal = m;
    // The label's parent is this control, so its registration climbs through
    // here to the canvas.
    if (label) label->setModal(m);
    if (!parent) return;
    if (m)
        parent->registerModal(this);
    else
        parent->unregisterModal(this);
}

Label* WidgetWithLabel::labelWidget() const { return label; }

void WidgetWithLabel::swapBackAndFill() {
    // Both colours are copied before either setter runs: back (10,20,30,255) and fill
    // (200,100,50,128) become back (200,100,50,255) and fill (10,20,30,128).
    const kit::Color oldBack = backColor;
    const kit::Color oldFill = fillColor;
    setFillColor(kit::Color(oldBack, oldFill.a));
    setBackColor(kit::Color(oldFill, oldBack.a));
}

std::unique_ptr<Label> WidgetWithLabel::releaseLabel() { return std::move(ownedLabel); }

void WidgetWithLabel::createLabel(float x, float y, const std::string& text, int fontKind) {
    ownedLabel = std::make_unique<Label>(x, y, name + " LABEL", text, fontKind);
    label = ownedLabel.get();
    label->setParent(this);
    label->attachRectTo(rect.get());
    label->setEmbedded(true);
}

}  // namespace gui
