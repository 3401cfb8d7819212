#pragma once

#include <string>

#include "kit/Color.h"

namespace kit {
class TrueTypeFont;
}

namespace framepair {

// One line of text over the pictures, on a dark box it can be read on, starting at x on
// `baseline`. Leaves the renderer's style and attributes as it found them.
void drawNoteBox(const kit::TrueTypeFont& font, const std::string& text, float x, float baseline,
                 kit::Color textColour);

}  // namespace framepair
