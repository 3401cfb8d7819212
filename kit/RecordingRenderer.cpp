/*
 * Appends a DrawCall for each call it overrides and tracks one attribute, alpha blending, with a
 * stack for push and pop. All entries pass through record(), which stamps them with the blending
 * state at that moment. Images and fonts are kept as pointers, so they must still exist when a
 * test follows them.
 */
#include "kit/RecordingRenderer.h"

#include <utility>

namespace kit {

std::vector<DrawCall> RecordingRenderer::ofKind(DrawCall::Kind kind) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

void RecordingRenderer::clear(Color c) {
    DrawCall call;
    call.kind = DrawCall::Kind::clear;
    call.color = c;
    record(call);
}

void RecordingRenderer::rect(const Rectangle& r, Color c, bool filled, float lineWidth) {
    DrawCall call;
    call.kind = DrawCall::Kind::rect;
    call.rect = r;
    call.color = c;
    call.filled = filled;
    call.lineWidth = lineWidth;
    record(call);
}

void RecordingRenderer::image(const Image& img, const Rectangle& r, Color tint) {
    DrawCall call;
    call.kind = DrawCall::Kind::image;
    // Only the address is stored: a test that looks through it later sees the image as it is then,
    // not as it was when drawn.
    call.image = &img;
    call.rect = r;
    call.color = tint;
    record(call);
}

void RecordingRenderer::difference(const Image& a, const Image& b, const Rectangle& r, int gain) {
    DrawCall call;
    call.kind = DrawCall::Kind::difference;
    call.image = &a;
    call.second = &b;
    call.rect = r;
    call.gain = gain;
    record(call);
}

void RecordingRenderer::text(const TrueTypeFont& font, const std::string& s, float x, float y,
                             Color c) {
    DrawCall call;
    call.kind = DrawCall::Kind::text;
    call.font = &font;
    // The string is copied, unlike the font, so the caller may pass a temporary.
    call.text = s;
    call.x = x;
    call.y = y;
    call.color = c;
    record(call);
}

namespace {
DrawCall plain(DrawCall::Kind kind) {
    DrawCall call;
    call.kind = kind;
    return call;
}
}  // namespace

void RecordingRenderer::record(DrawCall call) {
    call.blending = blending_;
    calls.push_back(std::move(call));
}

void RecordingRenderer::pushAttributes() {
    // Attribute calls are recorded before they take effect. Starting with blending off, push,
    // enable, rect, pop are stamped false, false, true, true, and blending is off again
    // afterwards.
    record(plain(DrawCall::Kind::pushAttributes));
    savedBlending_.push_back(blending_);
}
void RecordingRenderer::popAttributes() {
    record(plain(DrawCall::Kind::popAttributes));
    if (savedBlending_.empty()) return;  // as OpenGL: an error that changes nothing
    blending_ = savedBlending_.back();
    savedBlending_.pop_back();
}
void RecordingRenderer::enableAlphaBlending() {
    record(plain(DrawCall::Kind::enableAlphaBlending));
    blending_ = true;
}
void RecordingRenderer::disableDepthTestAndLighting() {
    record(plain(DrawCall::Kind::disableDepthTestAndLighting));
}
void RecordingRenderer::setSmoothing(bool on) {
    DrawCall call = plain(DrawCall::Kind::setSmoothing);
    call.on = on;
    record(call);
}

}  // namespace kit
