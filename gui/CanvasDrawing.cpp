// Drawing and updating a canvas: its own layers, then its visible widgets that
// lie inside it (or are modal).
#include <algorithm>

#include "gui/Canvas.h"
#include "kit/Graphics.h"

namespace gui {

void Canvas::update() {
    for (std::size_t i = 0; i < widgets.size(); ++i) widgets[i]->update();
}

bool Canvas::liesInside(const Rect& r) const {
    const float ax = r.absoluteX(), ay = r.absoluteY();
    const float x1 = std::min(ax, ax + r.width), x2 = std::max(ax, ax + r.width);
    const float y1 = std::min(ay, ay + r.height), y2 = std::max(ay, ay + r.height);
    const float kx = rect->absoluteX(), ky = rect->absoluteY();
    const float kx1 = std::min(kx, kx + rect->width), kx2 = std::max(kx, kx + rect->width);
    const float ky1 = std::min(ky, ky + rect->height), ky2 = std::max(ky, ky + rect->height);
    return kx1 < x1 && x2 < kx2 && ky1 < y1 && y2 < ky2;
}

void Canvas::draw() {
    kit::pushStyle();
    kit::pushAttributes();
    kit::disableDepthTestAndLighting();
    kit::enableAlphaBlending();
    kit::setRectMode(kit::RectMode::corner);
    kit::setLineWidth(1.0f);

    // On a canvas the fill layers lie under the outlines.
    paintPadded();
    paintPaddedOutline();
    paintBack();
    paintFill();
    paintFillHighlight();
    paintOutline();
    paintOutlineHighlight();

    // Backwards: widgets registered earlier (a control's label) lie on top.
    for (std::size_t i = widgets.size(); i-- > 0;) {
        Widget* widget = widgets[i].get();
        if (!widget->isVisible()) continue;
        if (liesInside(*widget->bounds()) || widget->isModal()) widget->draw();
    }

    kit::popAttributes();
    kit::popStyle();
}

}  // namespace gui
