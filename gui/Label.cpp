/*
 * Measures and draws one line of text whose size depends on its font. Construction ends in
 * initializeLabel, which leaves the font null and the size zero; setFont later sends the text back
 * through setText, where both rectangles are computed. The shadow, fill and highlight all go
 * through paintText and differ only in colour and shift.
 */
#include "gui/Label.h"

#include <cmath>

#include "kit/Graphics.h"
#include "kit/TrueTypeFont.h"

namespace gui {

Label::Label(float x, float y, const std::string& name, const std::string& text, int fontKind) {
    rect = std::make_unique<Rect>(x, y, 0.0f, 0.0f);
    initializeLabel(name, text, fontKind);
}

Label::Label(const std::string& name, const std::string& text, int fontKind)
    : Label(0.0f, 0.0f, name, text, fontKind) {}

Label::Label(const std::string& text, int fontKind) : Label(0.0f, 0.0f, text, text, fontKind) {}

Label::~Label() = default;

void Label::initializeLabel(const std::string& labelName, const std::string& labelText,
                            int kindOfFont) {
    name = labelName;
    kind = kindLabel;
    text = labelText;
    fontKind = kindOfFont;
    font = nullptr;
    backShown = false;
    fillShown = true;
    // With no text size yet this is the margins alone, 6 by 6 for a padding of 3.
    paddedRect = std::make_unique<Rect>(-padding, -padding, 2 * padding, 2 * padding);
    paddedRect->parent = rect.get();
    autoSize = true;
}

void Label::setText(std::string t) {
    text = std::move(t);
    // Without a font the text is kept and measured once a font is given.
    if (autoSize && font) {
        // Text 40 wide in a font whose "1" is 12 high, with padding 3, gives a rectangle of 40 by
        // 12 and a padded one of 46 by 18.
        const float w = font->getStringBoundingBox(text, 0, 0).width;
        const float h = font->getStringBoundingBox("1", 0, 0).height;
        rect->setWidth(w);
        rect->setHeight(h);
        paddedRect->setWidth(w + 2 * padding);
        paddedRect->setHeight(h + 2 * padding);
        textOffsetY = 0;
    }
    textOffsetX = 0;
}

void Label::setFont(kit::TrueTypeFont* f) {
    font = f;
    // Hands over a copy, because setText moves its argument into this same member.
    setText(std::string(text));
}

Label* Label::labelWidget() { return this; }

// The baseline lies on the bottom edge; floors snap the text to whole pixels.
void Label::paintText(kit::Color color, int shift) {
    if (!font) return;
    kit::fill();
    kit::setColor(color);
    const float x = std::floor(rect->absoluteX()) + static_cast<float>(shift + textOffsetX);
    // Position and height are summed before the floor: 20.6 + 12.5 = 33.1 draws at 33, where
    // flooring each would give 32. The whole-number shift then puts the shadow at 34.
    const float bottom = rect->absoluteY() + rect->height;
    const float y = std::floor(bottom) + static_cast<float>(shift + textOffsetY);
    font->drawString(text, x, y);
}

void Label::paintBack() {
    if (backShown) paintTextShadow();
}

// Does not look at backShown, so a caller can draw the shadow even when paintBack would skip it.
void Label::paintTextShadow() { paintText(backColor, 1); }

void Label::paintFill() {
    if (fillShown) paintText(fillColor, 0);
}

void Label::paintFillHighlight() {
    if (fillHighlightShown) paintText(fillHighlightColor, 0);
}

void Label::drawTextAt(float x, float y, const std::string& s) {
    if (!font) return;
    font->drawString(s, std::floor(x), std::floor(y));
}

}  // namespace gui
