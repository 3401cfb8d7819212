/*
 * Draws one picture in different tints to show a toggle's state. Construction sets up the
 * rectangles, a hidden label and the value cell before loading the picture. Each paint method then
 * checks its own flag and passes a colour to drawPicture, which covers the same rectangle every
 * time.
 */
#include "gui/ImageToggle.h"

#include "kit/Graphics.h"
#include "kit/Image.h"

namespace gui {

ImageToggle::ImageToggle(float x, float y, float width, float height, bool value,
                         const std::string& picturePath, const std::string& name, int fontKind) {
    // The address passed below is that of a parameter that ends with this constructor, so the
    // value cell must not count as external storage.
    valueCellExternal = false;
    rect = std::make_unique<Rect>(x, y, width, height);
    initializeImageToggle(width, height, &value, picturePath, name, fontKind);
}

ImageToggle::~ImageToggle() = default;

void ImageToggle::initializeImageToggle(float width, float height, bool* value,
                                        const std::string& picturePath,
                                        const std::string& toggleName, int fontKind) {
    name = toggleName;
    kind = kindImageToggle;
    // Covers the picture and its margins only; the label placed to its right is hidden at once and
    // needs no room.
    paddedRect =
        std::make_unique<Rect>(-padding, -padding, width + 2 * padding, height + 2 * padding);
    paddedRect->parent = rect.get();
    createLabel(width + padding, 0.0f, toggleName, fontKind);
    showsLabel = false;
    label->setVisible(false);
    setUpValueCell(value);
    image = std::make_unique<kit::Image>();
    image->load(picturePath);  // the kit reports a failure; the toggle works without it
}

// Fill mode and colour stay set in the kit between calls, so both are set anew before each draw.
void ImageToggle::drawPicture(kit::Color tint, bool filled) {
    if (filled)
        kit::fill();
    else
        kit::noFill();
    kit::setColor(tint);
    image->draw(rect->absoluteX(), rect->absoluteY(), rect->width, rect->height);
}

void ImageToggle::paintBack() {
    // Back and fill use the same picture in the same place, so only one of them is drawn.
    if (backShown && !fillShown) drawPicture(backColor, true);
}

void ImageToggle::paintOutlineHighlight() {
    if (outlineHighlightShown) drawPicture(outlineHighlightColor, false);
}

void ImageToggle::paintFill() {
    if (fillShown) drawPicture(fillColor, true);
}

void ImageToggle::paintFillHighlight() {
    if (fillHighlightShown) drawPicture(fillHighlightColor, true);
}

}  // namespace gui
