/*
 * Draws a caller's picture scaled into the widget's rectangle and keeps a name label and a padded
 * rectangle in step with it. Construction allows for the top margin only; setParent adds the
 * label's room below, and setSize carries that room over to a new size.
 */
#include "gui/Image.h"

#include "kit/Graphics.h"
#include "kit/Image.h"

namespace gui {

Image::Image(float width, float height, kit::Image* image, const std::string& name) {
    rect = std::make_unique<Rect>(0.0f, 0.0f, width, height);
    initializeImage(width, height, image, name);
}

Image::~Image() = default;

void Image::initializeImage(float width, float height, kit::Image* picture,
                            const std::string& imageName) {
    name = imageName;
    kind = kindImage;
    showsLabel = true;
    // The bottom margin is added by setParent, together with the label.
    paddedRect = std::make_unique<Rect>(-padding, -padding, width + 2 * padding, height + padding);
    paddedRect->parent = rect.get();
    backShown = false;
    fillShown = true;
    image = picture;
    createLabel(0.0f, height + padding, name, fontSmall);
}

void Image::paintFill() {
    if (!fillShown || !image) return;
    kit::fill();
    kit::setColor(kit::Color(255, 255, 255, 255));
    image->draw(rect->absoluteX(), rect->absoluteY(), rect->width, rect->height);
}

// Adds to the present padded height instead of setting it, so the height comes out right for one
// call per widget.
void Image::setParent(Widget* newParent) {
    parent = newParent;
    const float growth = showsLabel ? label->paddedBounds()->height : padding;
    paddedRect->setHeight(paddedRect->height + growth);
    label->setVisible(showsLabel);
}

void Image::setSize(float width, float height) {
    // The padded rectangle keeps its margins, the label's room included.
    const float margins = paddedRect->height - rect->height;
    // The margins have to be read before this: a height of 100 padded to 130 leaves 30, so a new
    // height of 50 is padded to 80.
    rect->setWidth(width);
    rect->setHeight(height);
    paddedRect->setWidth(width + 2 * padding);
    paddedRect->setHeight(height + margins);
    label->bounds()->y = height + padding;
}

void Image::setVisible(bool v) {
    visible = v;
    label->setVisible(showsLabel && v);
}

void Image::setPaddedShown(bool shown) {
    paddedShown = shown;
    // The image's padded rectangle already spans the label, so the label's own stays off.
    label->setPaddedShown(false);
}

void Image::setPaddedOutlineShown(bool shown) {
    paddedOutlineShown = shown;
    label->setPaddedOutlineShown(false);
}

}  // namespace gui
