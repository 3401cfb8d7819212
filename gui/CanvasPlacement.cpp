// Where widgets and the canvas lie: each new widget placed against the last one,
// the canvas fitted around its widgets, widgets centred in it, the canvas moved
// and resized.
#include <algorithm>

#include "gui/Canvas.h"
#include "gui/ImageToggle.h"
#include "gui/Spacer.h"

namespace gui {

// Positions are written relative to the canvas, so its absolute origin is subtracted from the
// absolute edges of the last widget. Placement runs first and alignment second, so alignment
// overrides any coordinate both of them set: alignLeft after placeRight would send the widget back
// to the left margin, which is why addRight passes alignFree.
Widget* Canvas::addPlaced(Widget* widget, Placement where, Alignment align, bool alreadyAdded) {
    if (!widget) return nullptr;
    if (!alreadyAdded) addChild(widget);

    Rect& r = *widget->bounds();
    const Rect& padded = *widget->paddedBounds();
    const Rect& k = *rect;
    const float s = spacing;

    if (lastPlaced) {
        const Rect& lastPadded = *lastPlaced->paddedBounds();
        const Rect& lastRect = *lastPlaced->bounds();
        switch (where) {
            case placeBelow:
                // If the last padded rectangle ends at 130, the canvas starts at 100 and spacing
                // is 4, y becomes 34. x is left to the alignment.
                r.y = lastPadded.absoluteY() + lastPadded.height - k.absoluteY() + s;
                break;
            case placeAbove: r.y = lastPadded.absoluteY() - padded.height - k.absoluteY(); break;
            case placeLeft:
                r.x = lastPadded.absoluteX() - padded.width - k.absoluteX();
                // Uses the last widget's own rectangle, not its padded one, so that the tops of
                // the two boxes line up.
                r.y = lastRect.absoluteY() - k.absoluteY();
                break;
            case placeRight:
                r.x = lastPadded.absoluteX() + lastPadded.width - k.absoluteX() + s;
                r.y = lastRect.absoluteY() - k.absoluteY();
                break;
        }
    } else {
        // The first widget has no neighbour: it starts one spacing from the top, and for below or
        // above its x stays as constructed unless the alignment sets it.
        r.y = s;
        if (where == placeLeft || where == placeRight) r.x = s;
    }

    switch (align) {
        case alignLeft: r.x = s; break;
        // In a canvas 200 wide, a widget of 50 with spacing 4 lands at 146 and ends 4 short of the
        // edge.
        case alignRight: r.x = k.width - r.width - s; break;
        case alignTop: r.y = s; break;
        case alignBottom: r.y = k.height - r.height - s; break;
        case alignFree: break;
    }

    // A widget without size is placed but is no reference for the next one.
    if (r.width != 0 || r.height != 0) lastPlaced = widget;
    return widget;
}

Spacer* Canvas::appendSpacer() {
    // Left-aligned in a canvas 200 wide with spacing 4, it is 192 long and runs from 4 to 196. The
    // length is taken once, so a later resize does not change it.
    auto* spacer = new Spacer(0.0f, 0.0f, rect->width - 2 * spacing, spacerThickness);
    addPlaced(spacer, placement, alignment, false);
    return spacer;
}

ImageToggle* Canvas::appendImageToggle(const std::string& toggleName,
                                       const std::string& picturePath, bool value, float width,
                                       float height, float x, float y, int /*fontKind*/) {
    // Every image toggle made here writes (its hidden label) in the medium font.
    auto* toggle = new ImageToggle(x, y, width, height, value, picturePath, toggleName, fontMedium);
    addPlaced(toggle, placement, alignment, false);
    return toggle;
}

Radio* Canvas::appendRadio(const std::string& radioName, const std::vector<std::string>& options,
                           int orientation, int fontKind) {
    auto* radio =
        new Radio(radioName, options, orientation, toggleSize, toggleSize, 0.0f, 0.0f, fontKind);
    addPlaced(radio, placement, alignment, false);
    return radio;
}

// The size is measured from the canvas origin and no widget moves. Without a visible widget the
// canvas shrinks to zero.
void Canvas::fitToWidgets() {
    float w = 0, h = 0;
    const float kx = rect->absoluteX(), ky = rect->absoluteY();
    for (auto& widget : widgets) {
        if (!widget->isVisible()) continue;
        const Rect& r = *widget->bounds();
        const Rect& p = *widget->paddedBounds();
        // Adding the padded width to the unpadded left edge leaves extra room: a box at 4 whose
        // padded rectangle starts at 2 and is 66 wide gives 70, while that rectangle ends at 68.
        const float w1 = r.absoluteX() + p.width - kx;
        const float w2 = p.absoluteX() + p.width - kx;
        const float h1 = r.absoluteY() + p.height - ky;
        const float h2 = p.absoluteY() + p.height - ky;
        if (w1 > w)
            w = w1;
        else if (w2 > w)
            w = w2;
        if (h1 > h)
            h = h1;
        else if (h2 > h)
            h = h2;
    }
    resize(w, h);
}

void Canvas::centreWidgets(bool horizontally, bool vertically) {
    // Starting at 0 keeps the canvas origin in the measured extent. Hidden and embedded widgets
    // count here too, though the second loop does not move them.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (auto& widget : widgets) {
        const Rect& r = *widget->bounds();
        minX = std::min(minX, r.x);
        maxX = std::max(maxX, r.x + r.width);
        minY = std::min(minY, r.y);
        maxY = std::max(maxY, r.y + r.height);
    }
    // With a half width of 100 and widgets reaching from 4 to 64, dx is 100 - 32 = 68; with
    // padding 2, the widget at 4 moves to 70.
    const float dx = rect->halfWidth - (maxX - minX) * 0.5f;
    const float dy = rect->halfHeight - (maxY - minY) * 0.5f;
    for (auto& widget : widgets) {
        if (!widget->isVisible() || widget->isEmbedded()) continue;
        Rect& r = *widget->bounds();
        if (horizontally) r.x = dx - padding + r.x;
        if (vertically) r.y = dy - padding + r.y;
    }
}

void Canvas::centreWidgetsHorizontally() { centreWidgets(true, false); }
void Canvas::centreWidgetsVertically() { centreWidgets(false, true); }
void Canvas::centreWidgetsBoth() { centreWidgets(true, true); }

// Only rect needs changing, since the padded rectangle is its child and follows.
void Canvas::moveTo(int x, int y) {
    rect->x = static_cast<float>(x);
    rect->y = static_cast<float>(y);
}

void Canvas::resizeHeight(float height) { resize(rect->width, height); }
void Canvas::resizeWidth(float width) { resize(width, rect->height); }

void Canvas::resize(float width, float height) {
    rect->setWidth(width);
    rect->setHeight(height);
    // The padded rectangle keeps its -padding offset, so twice the padding is added to leave the
    // same margin on both sides.
    paddedRect->setWidth(width + 2 * padding);
    paddedRect->setHeight(height + 2 * padding);
}

}  // namespace gui
