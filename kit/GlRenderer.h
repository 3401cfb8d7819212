#pragma once
#include "Renderer.h"

namespace kit {

/// Draws with OpenGL in window pixels (origin top left, y downwards). Textures are
/// made when an image is first drawn and updated in place when its pixels change.
/// Needs a current OpenGL context for its whole life.
class GlRenderer : public Renderer {
public:
    GlRenderer();
    ~GlRenderer() override;

    /// Sets the viewport and projection for a drawing area of this size.
    void resize(int width, int height);

    void clear(Color c) override;
    void rect(const Rectangle& r, Color c, bool filled, float lineWidth) override;
    void image(const Image& img, const Rectangle& r, Color tint) override;
    void text(const TrueTypeFont& font, const std::string& s, float x, float y, Color c) override;
    void pushAttributes() override;
    void popAttributes() override;
    void enableAlphaBlending() override;
    void disableDepthTestAndLighting() override;
    void setSmoothing(bool on) override;
    void prepareForPictures() override;

private:
    unsigned textureCopyProgram_ = 0;  // GLuint; 0 without fragment programs
};

}  // namespace kit
