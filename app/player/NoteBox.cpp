/*
 * Measures the text where it will stand, then paints a translucent backing before the text, so the
 * backing does not dim the letters.
 */
#include "app/player/NoteBox.h"

#include "kit/Graphics.h"
#include "kit/Rectangle.h"
#include "kit/TrueTypeFont.h"

namespace framepair {

void drawNoteBox(const kit::TrueTypeFont& font, const std::string& text, float x, float baseline,
                 kit::Color textColour) {
    const float margin = 6;
    const kit::Rectangle box = font.getStringBoundingBox(text, x, baseline);
    kit::pushStyle();
    kit::pushAttributes();  // the blending goes with the note
    kit::enableAlphaBlending();
    kit::fill();
    kit::setColor(kit::Color(0, 0, 0, 170));
    // Half the margin on each side: a 100 × 12 text gets a 106 × 18 box, 3 pixels further left and
    // up.
    kit::drawRect(box.x - margin / 2, box.y - margin / 2, box.width + margin, box.height + margin);
    kit::setColor(textColour);
    font.drawString(text, x, baseline);
    kit::popAttributes();
    kit::popStyle();
}

}  // namespace framepair
