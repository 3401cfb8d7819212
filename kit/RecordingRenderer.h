#pragma once
#include <string>
#include <vector>

#include "Renderer.h"

namespace kit {

/// One call a RecordingRenderer received.
struct DrawCall {
    enum class Kind {
        clear,
        rect,
        image,
        difference,
        text,
        pushAttributes,
        popAttributes,
        enableAlphaBlending,
        disableDepthTestAndLighting,
        setSmoothing
    };
    Kind kind = Kind::clear;
    Color color;                         ///< clear, rect, text colour; image tint
    Rectangle rect;                      ///< rect and image: where
    bool filled = true;                  ///< rect
    float lineWidth = 1;                 ///< rect
    const Image* image = nullptr;        ///< image; difference: a
    const Image* second = nullptr;       ///< difference: b
    int gain = 1;                        ///< difference
    const TrueTypeFont* font = nullptr;  ///< text
    std::string text;                    ///< text
    float x = 0, y = 0;                  ///< text: left end and baseline
    bool on = false;                     ///< setSmoothing
    /// Whether alpha blending was on when the call was made (left on by an earlier
    /// enableAlphaBlending that no popAttributes undid, in this frame or an earlier one).
    bool blending = false;
};

/// A renderer that only records what it is asked to draw, for tests of drawing
/// code without a window. It keeps the attributes a window's renderer keeps (alpha
/// blending, saved and restored by push/popAttributes) from call to call and from
/// frame to frame, so a test can see drawing that leaves them changed.
class RecordingRenderer : public Renderer {
public:
    std::vector<DrawCall> calls;

    /// Forgets the calls; the attributes stay, as a window's do from frame to frame.
    void reset() { calls.clear(); }
    /// Whether alpha blending is on now.
    bool blending() const { return blending_; }
    /// How many pushAttributes no popAttributes has undone yet.
    std::size_t attributesPushed() const { return savedBlending_.size(); }
    /// The recorded calls of one kind, in order.
    std::vector<DrawCall> ofKind(DrawCall::Kind kind) const;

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

private:
    void record(DrawCall call);

    bool blending_ = false;
    std::vector<bool> savedBlending_;
};

/// Installs a renderer for the lifetime of the object, then restores the previous one.
class ScopedRenderer {
public:
    explicit ScopedRenderer(Renderer& r) : previous_(setRenderer(&r)) {}
    ~ScopedRenderer() { setRenderer(previous_); }
    ScopedRenderer(const ScopedRenderer&) = delete;
    ScopedRenderer& operator=(const ScopedRenderer&) = delete;

private:
    Renderer* previous_;
};

}  // namespace kit
