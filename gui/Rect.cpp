/*
 * Resolves rectangle positions by walking up the parent chain on each call, so moving a parent
 * moves everything positioned relative to it without updating the children.
 */
#include "gui/Rect.h"

#include "kit/Graphics.h"

namespace gui {

Rect::Rect(float x, float y, float width, float height)
    : x(x),
      y(y),
      width(width),
      height(height),
      halfWidth(width * 0.5f),
      halfHeight(height * 0.5f) {}

void Rect::setWidth(float value) {
    width = value;
    halfWidth = value * 0.5f;
}

void Rect::setHeight(float value) {
    height = value;
    halfHeight = value * 0.5f;
}

float Rect::absoluteX() const { return parent ? x + parent->absoluteX() : x; }
float Rect::absoluteY() const { return parent ? y + parent->absoluteY() : y; }

bool Rect::contains(float px, float py) const {
    const float a = absoluteX();
    const float b = absoluteY();
    return a < px && b < py && px < a + width && py < b + height;
}

void Rect::draw() const { kit::drawRect(absoluteX(), absoluteY(), width, height); }

Point Rect::relativePoint(float px, float py) const {
    Point p;
    // A zero width skips the division and keeps Point's default 0; otherwise, with absolute x 10
    // and width 200, px 60 gives 0.25.
    if (width != 0) p.x = (px - absoluteX()) / width;
    if (height != 0) p.y = (py - absoluteY()) / height;
    return p;
}

}  // namespace gui
