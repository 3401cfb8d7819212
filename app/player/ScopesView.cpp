// The scopes ("g", --scopes): each video's waveform, vectorscope or histogram of the
// frame it shows, made from the decoded frame on the lane's own helper and drawn over
// the lower part of its picture place.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/player/ComparisonApp.h"
#include "app/views/ScopePicture.h"
#include "kit/Graphics.h"
#include "kit/TrueTypeFont.h"

namespace framepair {

namespace {

// While anything plays, a new scope is asked for at most this often (and only once the
// last one is drawn): a scope made for every frame would take the decoders' time.
constexpr auto kScopeIntervalWhilePlaying = std::chrono::milliseconds(250);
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
    if (kind && !scopeFont) {
        scopeFont = std::make_unique<kit::TrueTypeFont>();
        scopeFont->load("GUI/DejaVuSans-Bold.ttf", 8);
    }
    // The scope of the last kind stays until the new one is made: no blank flash.
    for (VideoLane* lane : lanes()) {
        lane->scopeCrop = scopeCrop(*lane);
        lane->showScope(kind);
    }
    lastScopeRequest = {};
}

void ComparisonApp::switchScopesOfWholeFrame() {
    // The next update asks for the scopes of the new part (its crop differs).
    choice.scopesOfWholeFrame = !choice.scopesOfWholeFrame;
    std::cout << (choice.scopesOfWholeFrame ? "scopes: of the whole frame"
                                            : "scopes: of the part shown")
              << std::endl;
}

std::string ComparisonApp::scopeLabel() const {
    if (!scopeKind) return "";
    const std::string name = video::scopeName(*scopeKind);
    if (choice.scopesOfWholeFrame) return name + " of the whole frame";
    return views.zoom().zoomed() ? name + " of the part shown" : name;
}

cv::Rect ComparisonApp::scopeCrop(const VideoLane& lane) const {
    if (!views.zoom().zoomed() || choice.scopesOfWholeFrame) return {};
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
    const bool playing = mainPlaying || video1.playing || video2().playing;
    const auto now = std::chrono::steady_clock::now();
    if (playing) {
        bool due = now - lastScopeRequest >= kScopeIntervalWhilePlaying;
        for (const VideoLane* lane : lanes())
            if (lane->scope.pending()) due = false;
        // Holding every frame read ahead as decoded would slow play down (their memory
        // stays in use): only the runs read once a scope is due are held so.
        for (VideoLane* lane : lanes()) lane->readAhead.keepDecodedFrames(due);
        if (!due) return;
        for (const VideoLane* lane : lanes())
            if (mainPlaying && lane->shownAsDecoded.empty()) return;  // a later run has it
    }
    for (VideoLane* lane : lanes()) {
        lane->scopeCrop = scopeCrop(*lane);
        lane->requestScope();  // nothing new when the frame sought has asked already
    }
    lastScopeRequest = now;
    if (playing) {
        for (VideoLane* lane : lanes()) lane->readAhead.keepDecodedFrames(false);
        return;
    }
    // Stepping: both helpers make their scopes at once, and this frame shows them. A frame
    // the lane does not hold as decoded (after play, say) the helper decodes itself, which
    // may take longer: the frame shows at once and its scope follows.
    for (const VideoLane* lane : lanes())
        if (lane->shownAsDecoded.empty()) return;
    for (VideoLane* lane : lanes()) lane->scope.waitUntilMade(kScopeWaitWhileStepping);
}

bool ComparisonApp::scopesPending() const {
    return scopeKind && (video1.scope.pending() || video2().scope.pending());
}

void ComparisonApp::drawScopes() {
    if (!scopeKind) return;
    const std::string label = scopeLabel();
    for (VideoLane* lane : lanes()) {
        const kit::Rectangle rect = scopeRectangle(*scopeKind, lane->scopePlaced);
        const cv::Size size(static_cast<int>(rect.width), static_cast<int>(rect.height));
        ScopeTask::Made made;
        if (lane->scope.takeMade(made)) {
            if (!made.error.empty()) {
                std::cout << "scope of video " << lane->number << ": " << made.error << std::endl;
            } else {
                lane->scopeMade = std::move(made.scope);
                lane->scopePicture.adoptPixels(made.shown, kit::PixelFormat::bgrx);
            }
        }
        // A picture made for the place's old size (the window changed) is stretched until
        // the helper has made it again: the next request asks for the new size.
        if (lane->scopeMade.empty() || size.width <= 0 || size.height <= 0) continue;
        lane->scopePicture.draw(rect.x, rect.y, rect.width, rect.height);
        // Its name in the place's top left corner, dim enough not to hide a trace.
        kit::pushStyle();
        kit::pushAttributes();  // the blending goes with the name
        kit::enableAlphaBlending();
        kit::setColor(kit::Color(255, 255, 255, 150));
        scopeFont->drawString(label, lane->scopePlaced.x + 4, lane->scopePlaced.y + 12);
        kit::popAttributes();
        kit::popStyle();
    }
}

}  // namespace framepair
