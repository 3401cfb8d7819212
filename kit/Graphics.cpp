/*
 * Keeps one style, a stack of saved styles and a pointer to the renderer in use, all shared by the
 * whole process and not locked. Setters only change the style, which drawRect later passes on with
 * the shape; setting the background is the exception and clears at once.
 */
#include "kit/Graphics.h"

#include <vector>

#include <opencv2/core.hpp>

#include "kit/Image.h"
#include "kit/Renderer.h"

namespace kit {

namespace {

NullRenderer nullRenderer;
Renderer* currentRenderer = &nullRenderer;

Style style;
std::vector<Style> styleStack;

}  // namespace

Renderer& renderer() { return *currentRenderer; }

// The built-in null renderer is reported as nullptr, so a caller can hand the result back here
// later to restore what was installed, as ScopedRenderer does.
Renderer* setRenderer(Renderer* r) {
    Renderer* previous = currentRenderer;
    currentRenderer = r ? r : &nullRenderer;
    return previous == &nullRenderer ? nullptr : previous;
}

void setBackground(Color c) {
    style.background = c;
    renderer().clear(c);
}
Color getBackground() { return style.background; }

void pushStyle() { styleStack.push_back(style); }

void popStyle() {
    // A pop without a matching push leaves the style as it is.
    if (styleStack.empty()) return;
    Color background = style.background;  // the background is not part of a style
    style = styleStack.back();
    style.background = background;
    styleStack.pop_back();
}

const Style& currentStyle() { return style; }

void resetStyle() {
    Color background = style.background;
    style = Style{};
    style.background = background;
    styleStack.clear();
}

void setColor(Color c) { style.color = c; }
void fill() { style.filled = true; }
void noFill() { style.filled = false; }
void setRectMode(RectMode mode) { style.rectMode = mode; }
void setLineWidth(float width) { style.lineWidth = width; }

void drawRect(float x, float y, float width, float height) {
    Rectangle r{x, y, width, height};
    // Renderers take the top-left corner, so a centred rectangle at x = 100 with width 40 is
    // passed on with x = 80.
    if (style.rectMode == RectMode::center) {
        r.x -= width * 0.5f;
        r.y -= height * 0.5f;
    }
    renderer().rect(r, style.color, style.filled, style.lineWidth);
}

void drawDifference(const Image& a, const Image& b, float x, float y, float width, float height,
                    int gain) {
    renderer().difference(a, b, Rectangle{x, y, width, height}, gain);
}

void pushAttributes() { renderer().pushAttributes(); }
void popAttributes() { renderer().popAttributes(); }
void enableAlphaBlending() { renderer().enableAlphaBlending(); }
void disableDepthTestAndLighting() { renderer().disableDepthTestAndLighting(); }
void prepareForPictures() { renderer().prepareForPictures(); }

}  // namespace kit
