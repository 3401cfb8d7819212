// The canvas itself: construction, destruction and its three fonts. The rest of
// the canvas lives beside it, one job a file: CanvasWidgets.cpp (owning, finding
// and removing widgets), CanvasPlacement.cpp (where widgets and the canvas lie),
// CanvasDrawing.cpp, CanvasInput.cpp (input routing and change notification) and
// CanvasSettings.cpp (settings files).
#include "gui/Canvas.h"

#include <cmath>

#include "kit/TrueTypeFont.h"

namespace gui {

Canvas::Canvas(float x, float y, float width, float height) {
    rect = std::make_unique<Rect>(x, y, width, height);
    name = "GUI_WIDGET_CANVAS";
    kind = kindCanvas;
    paddedRect = std::make_unique<Rect>(-padding, -padding, std::trunc(width) + 2 * padding,
                                        std::trunc(height) + 2 * padding);
    paddedRect->parent = rect.get();

    largeFont = std::make_unique<kit::TrueTypeFont>();
    mediumFont = std::make_unique<kit::TrueTypeFont>();
    smallFont = std::make_unique<kit::TrueTypeFont>();
    // Replaces the three empty fonts made above, so the default font pointer may only be taken
    // afterwards; taken earlier, it would rely on replaceFont to move it.
    loadFonts("GUI/DejaVuSans-Bold.ttf", true, true, false, 0.0f, 150);
    font = mediumFont.get();

    // The event arguments must exist before the canvas registers with the kit, because
    // reportChange writes through them without a check.
    eventArgs = std::make_unique<EventArgs>();
    eventArgs->widget = this;
    enabled = true;
    visible = true;
    registerKitListeners();
}

Canvas::~Canvas() {
    // A canvas hidden through setVisible has already unregistered, so this runs only for one still
    // enabled.
    if (enabled) {
        enabled = false;
        visible = false;
        unregisterKitListeners();
    }
    // The widgets go last, after the event arguments and fonts, so a widget's destructor must not
    // use its font or report a change.
    eventArgs.reset();
    largeFont.reset();
    mediumFont.reset();
    smallFont.reset();
    widgets.clear();
}

// Gives the owning pointer itself, so that replaceFont can put a new font in it; an unknown kind
// gives nullptr.
std::unique_ptr<kit::TrueTypeFont>* Canvas::fontSlot(int fontKind) {
    switch (fontKind) {
        case fontLarge: return &largeFont;
        case fontMedium: return &mediumFont;
        case fontSmall: return &smallFont;
        default: return nullptr;
    }
}

// The canvas keeps ownership, and the pointer is good only until replaceFont replaces that kind.
kit::TrueTypeFont* Canvas::fontOf(int fontKind) const {
    switch (fontKind) {
        case fontLarge: return largeFont.get();
        case fontMedium: return mediumFont.get();
        case fontSmall: return smallFont.get();
        default: return nullptr;
    }
}

bool Canvas::loadFonts(const std::string& fileName, bool antiAliased, bool fullCharacterSet,
                       bool makeContours, float simplifyAmount, int dpi) {
    // Each result is stored first, so one failure does not stop the other sizes from being tried.
    // If only the medium font fails, all three slots still hold new font objects, but the result
    // is false and fontFileName keeps its old value.
    const bool large = replaceFont(fontLarge, fileName, 10, antiAliased, fullCharacterSet,
                                   makeContours, simplifyAmount, dpi);
    const bool medium = replaceFont(fontMedium, fileName, 8, antiAliased, fullCharacterSet,
                                    makeContours, simplifyAmount, dpi);
    const bool small = replaceFont(fontSmall, fileName, 6, antiAliased, fullCharacterSet,
                                   makeContours, simplifyAmount, dpi);
    if (!(large && medium && small)) return false;
    fontFileName = fileName;
    return true;
}

bool Canvas::replaceFont(int fontKind, const std::string& fileName, int pointSize, bool antiAliased,
                         bool fullCharacterSet, bool makeContours, float simplifyAmount, int dpi) {
    std::unique_ptr<kit::TrueTypeFont>* slot = fontSlot(fontKind);
    // An unknown kind is refused before a font is built, leaving everything as it was.
    if (!slot) return false;
    auto fresh = std::make_unique<kit::TrueTypeFont>();
    const bool loaded = fresh->load(fileName, pointSize, antiAliased, fullCharacterSet,
                                    makeContours, simplifyAmount, dpi);
    // Labels hold plain pointers to the canvas's fonts: move them to the new
    // font before the old one goes.
    if (kit::TrueTypeFont* old = slot->get()) {
        // Widgets are matched by pointer, so those using a different font keep it.
        for (auto& widget : widgets)
            if (widget->getFont() == old) widget->setFont(fresh.get());
        // The canvas's own default font may be the one being replaced and must move as well.
        if (font == old) font = fresh.get();
    }
    *slot = std::move(fresh);
    // The new font object is installed whether or not loading succeeded; the caller learns of a
    // failure only from this result.
    return loaded;
}

void Canvas::setSpareFlagB(bool flag) { spareFlagB = flag; }
void Canvas::setSpareFlagA(bool flag) { spareFlagA = flag; }

}  // namespace gui
