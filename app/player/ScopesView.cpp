// The scopes ("g", --scopes): each video's waveform, vectorscope or histogram of the
// frame it shows, made from the decoded frame on the lane's own helper and drawn over
// the lower part of its picture place.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/player/ComparisonApp.h"
#include "app/views/ScopePicture.h"
#include "kit/Graphics.h"

namespace framepair {

namespace {

// While anything plays, a new scope is asked for at most this often (and only once the
// last one is drawn): a scope made for every frame would take the decoders' time.
constexpr auto kScopeIntervalWhilePlaying = std::chrono::milliseconds(100);
// While stepping, the frame drawn waits this long at most for its scopes.
constexpr auto kScopeWaitWhileStepping = std::chrono::milliseconds(250);

}  // namespace

void ComparisonApp::cycleScopes() {
    using video::ScopeKind;
    const std::optional<ScopeKind> next =
        !scopeKind                             ? std::optional(ScopeKind::waveform)
        : *scopeKind == ScopeKind::waveform    ? std::optional(ScopeKind::vectorscope)
        : *scopeKind == ScopeKind::vectorscope ? std::optional(ScopeKind::histogram)
                                               : std::nullopt;
    setScopes(next);
    std::cout << "scopes: " << (next ? video::scopeName(*next) : "none") << std::endl;
}

void ComparisonApp::setScopes(std::optional<video::ScopeKind> kind) {
    scopeKind = kind;
    for (VideoLane* lane : lanes()) {
        lane->keepDecodedFrames(kind.has_value());
        // The scope of the last kind stays until the new one is made: no blank flash.
    }
    lastScopeRequest = {};
}

cv::Rect ComparisonApp::scopeCrop(const VideoLane& lane) const {
    if (!views.zoom().zoomed()) return {};
    const PictureRegion region = views.zoom().visible();
    const int width = lane.source.width(), height = lane.source.height();
    const int left = std::clamp(static_cast<int>(std::floor(region.x * width)), 0, width - 1);
    const int top = std::clamp(static_cast<int>(std::floor(region.y * height)), 0, height - 1);
    const int right =
        std::clamp(static_cast<int>(std::ceil((region.x + region.width) * width)), left + 1, width);
    const int bottom = std::clamp(static_cast<int>(std::ceil((region.y + region.height) * height)),
                                  top + 1, height);
    return {left, top, right - left, bottom - top};
}

void ComparisonApp::requestScopes() {
    if (!scopeKind) return;
    const bool playing = mainPlaying || video1.playing || video2.playing;
    const auto now = std::chrono::steady_clock::now();
    if (playing) {
        if (now - lastScopeRequest < kScopeIntervalWhilePlaying) return;
        for (const VideoLane* lane : lanes())
            if (lane->scope.pending()) return;
    }
    for (VideoLane* lane : lanes()) {
        if (!lane->source.isOpened()) continue;
        ScopeTask::Request request;
        request.frame = lane->shownAsDecoded;
        request.orientation = lane->source.orientation();
        request.frameIndex = std::min(lane->shownFrame(), lane->frameCount - 1);
        request.kind = *scopeKind;
        request.crop = scopeCrop(*lane);
        lane->scope.request(std::move(request));
    }
    lastScopeRequest = now;
    // Stepping: both helpers make their scopes at once, and this frame shows them.
    if (!playing)
        for (VideoLane* lane : lanes()) lane->scope.waitUntilMade(kScopeWaitWhileStepping);
}

bool ComparisonApp::scopesPending() const {
    return scopeKind && (video1.scope.pending() || video2.scope.pending());
}

void ComparisonApp::drawScopes() {
    if (!scopeKind) return;
    for (VideoLane* lane : lanes()) {
        ScopeTask::Made made;
        bool remake = false;
        if (lane->scope.takeMade(made)) {
            if (!made.error.empty()) {
                std::cout << "scope of video " << lane->number << ": " << made.error << std::endl;
            } else {
                lane->scopeMade = std::move(made.bgr);
                remake = true;
            }
        }
        if (lane->scopeMade.empty()) continue;
        const kit::Rectangle rect = scopeRectangle(*scopeKind, lane->scopePlaced);
        const cv::Size size(static_cast<int>(rect.width), static_cast<int>(rect.height));
        if (size.width <= 0 || size.height <= 0) continue;
        if (remake || lane->scopePicture.getWidth() != rect.width ||
            lane->scopePicture.getHeight() != rect.height) {
            cv::Mat shown = scopeAtSize(lane->scopeMade, size);
            lane->scopePicture.adoptPixels(shown, kit::PixelFormat::bgr);
        }
        lane->scopePicture.draw(rect.x, rect.y, rect.width, rect.height);
    }
}

}  // namespace framepair
