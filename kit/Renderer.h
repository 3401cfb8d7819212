#pragma once
#include <string>

#include "Color.h"
#include "Rectangle.h"

namespace kit {

class Image;
class TrueTypeFont;

/// Everything that reaches the screen goes through one renderer, so drawing code
/// can be exercised without a window. The drawing functions in Graphics.h resolve
/// the style (colour, fill mode, rectangle mode, line width) before calling it.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void clear(Color c) = 0;
    /// A rectangle with its top-left corner at (r.x, r.y); a negative size extends
    /// to the left or upwards.
    virtual void rect(const Rectangle& r, Color c, bool filled, float lineWidth) = 0;
    /// The whole image scaled into r, its pixels multiplied by tint.
    virtual void image(const Image& img, const Rectangle& r, Color tint) = 0;
    /// The difference of two pictures of one size and pixel layout scaled into r: per
    /// channel |a - b| times gain, at most 255, drawn opaque (differencePixels()).
    virtual void difference(const Image& a, const Image& b, const Rectangle& r, int gain) = 0;
    /// A string with its left end at x and its baseline at y.
    virtual void text(const TrueTypeFont& font, const std::string& s, float x, float y,
                      Color c) = 0;

    /// Save and restore the renderer's attributes (blending and the like).
    virtual void pushAttributes() = 0;
    virtual void popAttributes() = 0;
    /// Alpha blending: source alpha, one minus source alpha, additive equation.
    virtual void enableAlphaBlending() = 0;
    virtual void disableDepthTestAndLighting() = 0;
    virtual void setSmoothing(bool on) = 0;
    /// Draws a tiny picture the way video frames are drawn, where it is drawn over
    /// before anything is shown, and waits for it. A software renderer readies its
    /// code for a way of drawing the first time it draws that way, which takes tens of
    /// milliseconds: done here, while something else goes on, it does not hold up the
    /// first picture. Nothing to do for a renderer that needs no such readying.
    virtual void prepareForPictures() {}
};

/// A renderer that draws nothing; the kit starts with it so drawing before a
/// window exists is harmless.
class NullRenderer : public Renderer {
public:
    void clear(Color) override {}
    void rect(const Rectangle&, Color, bool, float) override {}
    void image(const Image&, const Rectangle&, Color) override {}
    void difference(const Image&, const Image&, const Rectangle&, int) override {}
    void text(const TrueTypeFont&, const std::string&, float, float, Color) override {}
    void pushAttributes() override {}
    void popAttributes() override {}
    void enableAlphaBlending() override {}
    void disableDepthTestAndLighting() override {}
    void setSmoothing(bool) override {}
};

/// The renderer the drawing functions use; never null. The kit does not own it.
Renderer& renderer();
/// Installs r (nullptr restores the null renderer); returns the previous one.
Renderer* setRenderer(Renderer* r);

}  // namespace kit
