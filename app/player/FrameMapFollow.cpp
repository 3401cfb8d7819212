// The frame map ("o" on an edited pair): video 2 shows the frame the map gives for video
// 1's, keeping its last frame across a span it does not have and stepping over a span
// only it has. Moving video 2 on its own, or time-locked play, goes back to an offset.
#include <iostream>

#include "app/player/ComparisonApp.h"
#include "app/player/NoteBox.h"
#include "gui/Slider.h"
#include "kit/Color.h"
#include "kit/Graphics.h"
#include "kit/TrueTypeFont.h"

namespace framepair {

namespace {

// Segments listed when a map is taken; the rest are counted.
constexpr std::size_t kSegmentsListed = 12;

}  // namespace

void ComparisonApp::adoptFrameMap(std::shared_ptr<const align::FrameMap> map) {
    const std::vector<align::MapSegment> segments = align::segmentsOf(*map);
    for (std::size_t s = 0; s < segments.size() && s < kSegmentsListed; ++s)
        std::cout << "map: " << segments[s].line() << "\n";
    if (segments.size() > kSegmentsListed)
        std::cout << "map: ... " << segments.size() - kSegmentsListed << " more segments\n";
    std::cout << align::summaryOf(*map).line() << std::endl;
    video2().frameMap = std::move(map);
    followFrameMap();
    stripStale = true;
}

void ComparisonApp::dropFrameMap(const std::string& why) {
    if (!video2().frameMap) return;
    video2().frameMap.reset();
    stripStale = true;
    std::cout << "map: off (" << why << "): the videos keep the offset they have now" << std::endl;
}

int ComparisonApp::mappedFrame(int frame1) const {
    const int frame = video2().frameMap ? video2().frameMap->shownFrame2(frame1) : -1;
    return frame >= 0 ? frame : video2().shownFrame();
}

void ComparisonApp::followFrameMap() {
    if (!video2().frameMap) return;
    const int frame = mappedFrame(video1.shownFrame());
    if (frame == video2().shownFrame()) return;
    video2().readAhead.finish();
    // Set without reporting: a report is the user moving video 2, which ends the map.
    video2().slider->setValue(static_cast<float>(frame));
    video2().seek(frame);
}

void ComparisonApp::drawAlignmentNotes() {
    std::string text;
    if (alignTask.running()) {
        text = "aligning: " + std::to_string(static_cast<int>(alignTask.progress() * 100)) + " %";
    } else if (video2().frameMap) {
        const align::FrameMap& map = *video2().frameMap;
        const int frame1 = video1.shownFrame();
        if (frame1 >= 0 && frame1 < map.frames1() && map.frame2[frame1] < 0)
            text = "video 2 does not have this frame: it keeps frame " +
                   std::to_string(video2().shownFrame());
    }
    if (text.empty()) return;
    if (!noteFont) {
        noteFont = std::make_unique<kit::TrueTypeFont>();
        noteFont->load("GUI/DejaVuSans-Bold.ttf", 8);
    }
    const float margin = 6;
    const float x = video2().placed.x + margin, baseline = video2().placed.y + margin + 16;
    drawNoteBox(*noteFont, text, x, baseline, kit::Color(255, 220, 120, 255));
}

}  // namespace framepair
