/*
 * Turns each renderer call into a DrawCall appended to one list, so the list keeps the exact order
 * in which drawing happened. Fields that a kind of call does not use stay at their defaults.
 * Attribute calls are only noted, with no check that pushes and pops balance. prepareForPictures
 * is not overridden and leaves no entry.
 */
#include "kit/RecordingRenderer.h"

namespace kit {

// Returns copies, so the result survives a later reset() of the list.
std::vector<DrawCall> RecordingRenderer::ofKind(DrawCall::Kind kind) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

// Records a clear of the window; the list itself is emptied by reset().
void RecordingRenderer::clear(Color c) {
    DrawCall call;
    call.kind = DrawCall::Kind::clear;
    call.color = c;
    calls.push_back(call);
}

void RecordingRenderer::rect(const Rectangle& r, Color c, bool filled, float lineWidth) {
    DrawCall call;
    call.kind = DrawCall::Kind::rect;
    call.rect = r;
    call.color = c;
    call.filled = filled;
    call.lineWidth = lineWidth;
    calls.push_back(call);
}

void RecordingRenderer::image(const Image& img, const Rectangle& r, Color tint) {
    DrawCall call;
    call.kind = DrawCall::Kind::image;
    // Only the address is kept: the image must outlive any use of this pointer, and later changes
    // to it show through.
    call.image = &img;
    call.rect = r;
    call.color = tint;
    calls.push_back(call);
}

void RecordingRenderer::text(const TrueTypeFont& font, const std::string& s, float x, float y,
                             Color c) {
    DrawCall call;
    call.kind = DrawCall::Kind::text;
    call.font = &font;
    call.text = s;
    call.x = x;
    call.y = y;
    call.color = c;
    calls.push_back(call);
}

namespace {
DrawCall plain(DrawCall::Kind kind) {
    DrawCall call;
    call.kind = kind;
    return call;
}
}  // namespace

void RecordingRenderer::pushAttributes() { calls.push_back(plain(DrawCall::Kind::pushAttributes)); }
void RecordingRenderer::popAttributes() { calls.push_back(plain(DrawCall::Kind::popAttributes)); }
void RecordingRenderer::enableAlphaBlending() {
    calls.push_back(plain(DrawCall::Kind::enableAlphaBlending));
}
void RecordingRenderer::disableDepthTestAndLighting() {
    calls.push_back(plain(DrawCall::Kind::disableDepthTestAndLighting));
}
void RecordingRenderer::setSmoothing(bool on) {
    DrawCall call = plain(DrawCall::Kind::setSmoothing);
    call.on = on;
    calls.push_back(call);
}

}  // namespace kit
