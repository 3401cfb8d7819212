#pragma once
#include <string>

#include "gui/Widget.h"

namespace gui {

/// One line of text in one of the canvas's fonts. The label sizes itself to its
/// text: as wide as the text's bounding box and as high as the box of "1", so
/// every label in one font has the same height. Until a canvas gives it a font
/// it measures 0 × 0 and draws nothing.
class Label : public Widget {
public:
    Label(float x, float y, const std::string& name, const std::string& text, int fontKind);
    Label(const std::string& name, const std::string& text, int fontKind);
    /// The text is the name as well.
    Label(const std::string& text, int fontKind);
    ~Label() override;

    /// The text shadow: the text one pixel right and down in the back colour.
    void paintBack() override;
    void paintFill() override;
    void paintFillHighlight() override;
    /// Stores the font and re-measures the text in it.
    void setFont(kit::TrueTypeFont* f) override;

    virtual Label* labelWidget();

    /// Replaces the text and, once there is a font, resizes the label to it.
    void setText(std::string t);
    const std::string& getText() const { return text; }
    int getFontKind() const { return fontKind; }
    void paintTextShadow();
    /// Draws any string with this label's font, baseline at floor(y), in the
    /// current colour; the label itself is left unchanged.
    void drawTextAt(float x, float y, const std::string& s);

private:
    void initializeLabel(const std::string& labelName, const std::string& labelText,
                         int kindOfFont);
    void paintText(kit::Color color, int shift);

    int fontKind = fontMedium;
    std::string text;
    bool autoSize = true;
    int textOffsetX = 0;
    int textOffsetY = 0;
};

}  // namespace gui
