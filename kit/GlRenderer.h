#pragma once
#include <cstdint>
#include <vector>

#include "Image.h"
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
    void difference(const Image& a, const Image& b, const Rectangle& r, int gain) override;
    void text(const TrueTypeFont& font, const std::string& s, float x, float y, Color c) override;
    void pushAttributes() override;
    void popAttributes() override;
    void enableAlphaBlending() override;
    void disableDepthTestAndLighting() override;
    void setSmoothing(bool on) override;
    void prepareForPictures() override;

private:
    /// The attributes drawing can change and later drawing depends on, as set in the
    /// context. Kept here, they are saved and restored without the driver's attribute
    /// stack (which restores all of its state and makes a software renderer prepare
    /// every draw again), and a call that sets what is set already is left out.
    struct Attributes {
        bool blend = false, lineSmooth = false, depthTest = false, lighting = false;
        unsigned blendSource = 1, blendDestination = 0;  // GL_ONE, GL_ZERO
        unsigned blendEquation = 0x8006;                 // GL_FUNC_ADD
        float lineWidth = 1;
        Color color{255, 255, 255, 255};
    };
    void apply(const Attributes& wanted);
    void setBlend(bool on);
    void setAlphaBlendFunction();
    void setColor(Color c);

    Attributes attributes_;
    std::vector<Attributes> savedAttributes_;
    bool copyPicture(const Image& img, const Rectangle& place);  // false: drawn instead

    int height_ = 0;                   // of the drawing area
    unsigned pictureFramebuffer_ = 0;  // GLuint; reads pictures copied as they are, 0: none
    unsigned textureCopyProgram_ = 0;  // GLuint; 0 without fragment programs
    unsigned differenceProgram_ = 0;   // the same, and 0 on software renderers
    Image differenceFallback_;         // the difference made on the processor, without the program
    cv::Mat differenceScratch_;        // and the buffer it is made in
    struct DifferenceMade {            // of which pictures and gain it was made
        std::uint64_t first = 0, second = 0;
        int gain = 0;
        bool operator==(const DifferenceMade& o) const {
            return first == o.first && second == o.second && gain == o.gain;
        }
    };
    DifferenceMade differenceMade_;
};

}  // namespace kit
