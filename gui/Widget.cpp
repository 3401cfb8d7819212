/*
 * Gives every widget its default behaviour: paints the layers, keeps the flags and colours that
 * drive them, keeps the padded rectangle in step with the main one, and passes changes and modal
 * registrations up the parent chain. Both rectangles stay null until a subclass creates them, so
 * painting, hit testing and resizing check for that first. Painting reads the flags and colours
 * afresh on each draw, so a setter only stores its value and shows at the next draw.
 */
#include "gui/Widget.h"

#include "kit/Graphics.h"

namespace gui {

Widget::Widget() = default;
Widget::~Widget() = default;

void Widget::update() {}

// Later layers blend over earlier ones, so the order of the steps is part of the look: padding
// lies underneath, the fill highlight on top. The steps are virtual, so a subclass can replace one
// and keep its place in the order. The pops mirror the pushes, and a step that returned without
// balancing its own would upset the caller's drawing state.
void Widget::draw() {
    kit::pushStyle();
    kit::pushAttributes();
    kit::enableAlphaBlending();
    paintPadded();
    paintPaddedOutline();
    paintBack();
    paintOutline();
    paintOutlineHighlight();
    paintFill();
    paintFillHighlight();
    kit::popAttributes();
    kit::popStyle();
}

void Widget::paintLayer(bool shown, bool filled, kit::Color color, const Rect* r) {
    // A null rectangle counts as a hidden layer, so a widget without geometry can still be drawn.
    if (!shown || !r) return;
    // Set for each layer, because the previous one may have left the other mode on.
    if (filled)
        kit::fill();
    else
        kit::noFill();
    kit::setColor(color);
    r->draw();
}

void Widget::paintBack() { paintLayer(backShown, true, backColor, rect.get()); }
void Widget::paintOutline() { paintLayer(outlineShown, false, outlineColor, rect.get()); }
void Widget::paintOutlineHighlight() {
    paintLayer(outlineHighlightShown, false, outlineHighlightColor, rect.get());
}
void Widget::paintFill() { paintLayer(fillShown, true, fillColor, rect.get()); }
void Widget::paintFillHighlight() {
    paintLayer(fillHighlightShown, true, fillHighlightColor, rect.get());
}
// Embedded widgets (a control's label) leave the padding to their owner.
void Widget::paintPadded() {
    // The flag itself is untouched, so isPaddedShown can return true for an embedded widget that
    // paints no padding.
    paintLayer(paddedShown && !embedded, true, paddedColor, paddedRect.get());
}
void Widget::paintPaddedOutline() {
    paintLayer(paddedOutlineShown && !embedded, false, paddedOutlineColor, paddedRect.get());
}

void Widget::onMouseMove(int, int) {}
void Widget::onMouseDrag(int, int, int) {}
void Widget::onMousePress(int, int, int) {}
void Widget::onMouseRelease(int, int, int) {}
void Widget::onKeyPress(int) {}
void Widget::onKeyRelease(int) {}
void Widget::onWindowResize(int, int) {}

// Only the hovered state is reset; stateDown stays, so the control can still see its press through
// to the release. The new state is stored before the hook runs, so the hook sees stateNormal.
void Widget::onMouseLeave() {
    if (state != stateOver) return;
    state = stateNormal;
    onStateChanged();
}

void Widget::setParent(Widget* newParent) { parent = newParent; }
// The rectangle keeps a plain pointer to r, so r must outlive it or be replaced first. Does
// nothing before the rectangle exists.
void Widget::attachRectTo(Rect* r) {
    if (rect) rect->parent = r;
}
Widget* Widget::getParent() const { return parent; }
Rect* Widget::bounds() const { return rect.get(); }
void Widget::setName(const std::string& newName) { name = newName; }
void Widget::setState(int newState) { state = newState; }

void Widget::setPaddedShown(bool shown) { paddedShown = shown; }
void Widget::setPaddedOutlineShown(bool shown) { paddedOutlineShown = shown; }
void Widget::setBackShown(bool shown) { backShown = shown; }
void Widget::setOutlineShown(bool shown) { outlineShown = shown; }
void Widget::setFillShown(bool shown) { fillShown = shown; }
void Widget::setFillHighlightShown(bool shown) { fillHighlightShown = shown; }
void Widget::setOutlineHighlightShown(bool shown) { outlineHighlightShown = shown; }
bool Widget::isPaddedShown() const { return paddedShown; }
bool Widget::isPaddedOutlineShown() const { return paddedOutlineShown; }
bool Widget::isBackShown() const { return backShown; }
bool Widget::isOutlineShown() const { return outlineShown; }
bool Widget::isFillShown() const { return fillShown; }
bool Widget::isFillHighlightShown() const { return fillHighlightShown; }
bool Widget::isOutlineHighlightShown() const { return outlineHighlightShown; }

void Widget::setBackColor(kit::Color c) { backColor = c; }
void Widget::setOutlineColor(kit::Color c) { outlineColor = c; }
void Widget::setOutlineHighlightColor(kit::Color c) { outlineHighlightColor = c; }
void Widget::setFillColor(kit::Color c) { fillColor = c; }
void Widget::setFillHighlightColor(kit::Color c) { fillHighlightColor = c; }
void Widget::setPaddedColor(kit::Color c) { paddedColor = c; }
void Widget::setPaddedOutlineColor(kit::Color c) { paddedOutlineColor = c; }

int Widget::getKind() const { return kind; }
void Widget::setFont(kit::TrueTypeFont* f) { font = f; }
void Widget::setVisible(bool v) { visible = v; }
bool Widget::isVisible() const { return visible; }
void Widget::toggleVisible() { visible = !visible; }

bool Widget::hitTest(float x, float y) {
    if (!visible || !rect) return false;
    return rect->contains(x, y);
}

const std::string& Widget::getName() const { return name; }

void Widget::reportChange(Widget* widget) {
    if (parent) parent->reportChange(widget);
}

// Sends this widget itself, and reportChange hands the same pointer on at each level, so an
// ancestor learns which widget changed.
void Widget::reportOwnChange() {
    if (parent) parent->reportChange(this);
}

// The padded rectangle is positioned relative to the main one, hence the negative offset. With a
// width of 100 and a padding of 4 it starts at -4 and is 108 wide, leaving 4 on each side. Without
// rectangles only the value is kept.
void Widget::setPadding(float p) {
    padding = p;
    if (!paddedRect || !rect) return;
    paddedRect->x = -p;
    paddedRect->y = -p;
    paddedRect->setWidth(rect->width + 2 * p);
    paddedRect->setHeight(rect->height + 2 * p);
}

void Widget::setWidth(float width) {
    if (!rect) return;
    rect->setWidth(width);
    // The offset stays at -padding, so only the width needs to follow: 50 with a padding of 2
    // gives 54.
    if (paddedRect) paddedRect->setWidth(width + 2 * padding);
}

float Widget::getPadding() const { return padding; }
Rect* Widget::paddedBounds() const { return paddedRect.get(); }
void Widget::onStateChanged() {}
bool Widget::isDragWidget() const { return false; }
bool Widget::isEmbedded() const { return embedded; }
void Widget::setEmbedded(bool e) { embedded = e; }

void Widget::addChild(Widget*) {}
void Widget::removeChild(Widget*) {}
bool Widget::hasLabel() const { return false; }
bool Widget::isModal() const { return modal; }

void Widget::setModal(bool m) {
    modal = m;
    // Without a parent only the flag changes, and setParent here does not register the widget
    // later.
    if (!parent) return;
    if (m)
        parent->registerModal(this);
    else
        parent->unregisterModal(this);
}

void Widget::registerModal(Widget* widget) {
    if (parent) parent->registerModal(widget);
}

void Widget::unregisterModal(Widget* widget) {
    if (parent) parent->unregisterModal(widget);
}

// The widget must not be null, and must stay alive while it is listed, since only its pointer is
// kept.
void Widget::addEmbedded(Widget* widget) {
    widget->setEmbedded(true);
    embeddedWidgets.push_back(widget);
}

int Widget::embeddedCount() const { return static_cast<int>(embeddedWidgets.size()); }
void Widget::clearEmbedded() { embeddedWidgets.clear(); }

kit::Color Widget::getColor(ColorRole role) const {
    switch (role) {
        case colorBack: return backColor;
        case colorOutline: return outlineColor;
        case colorOutlineHighlight: return outlineHighlightColor;
        case colorFill: return fillColor;
        case colorFillHighlight: return fillHighlightColor;
        case colorPadded: return paddedColor;
        case colorPaddedOutline: return paddedOutlineColor;
    }
    // Reached only by a value outside the seven roles; setColor ignores such a value.
    return backColor;
}

void Widget::setColor(ColorRole role, kit::Color c) {
    switch (role) {
        case colorBack: setBackColor(c); break;
        case colorOutline: setOutlineColor(c); break;
        case colorOutlineHighlight: setOutlineHighlightColor(c); break;
        case colorFill: setFillColor(c); break;
        case colorFillHighlight: setFillHighlightColor(c); break;
        case colorPadded: setPaddedColor(c); break;
        case colorPaddedOutline: setPaddedOutlineColor(c); break;
    }
}

}  // namespace gui
