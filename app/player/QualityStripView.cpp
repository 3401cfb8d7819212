// The quality strip ("m"): the PSNR of every pair along the main timeline, measured in
// the background (QualityStrip), drawn as a thin plot above the time slider; "n" and "b"
// move the time slider to the worst pair measured within 10 seconds after or before.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/player/ComparisonApp.h"
#include "app/lanes/SliderFrames.h"
#include "gui/Canvas.h"
#include "gui/Rect.h"
#include "gui/Slider.h"
#include "kit/Color.h"
#include "kit/Graphics.h"

namespace framepair {

namespace {

// The strip fills the free row between the video panels' sliders and the main panel.
constexpr float stripHeight = 16;
constexpr float stripGap = 1;  // between the strip and the main panel
// The PSNR at the strip's foot and at its top: below and above them the bar stays there.
constexpr float lowestShown = 5, highestShown = 55;

// The bar's height for a value, in pixels (at least 2, so every measured pair shows).
float barHeight(float psnr) {
    if (std::isinf(psnr)) return stripHeight;
    const float share = std::clamp((psnr - lowestShown) / (highestShown - lowestShown), 0.0f, 1.0f);
    return 2 + share * (stripHeight - 2);
}

// Red for the lowest PSNR, through yellow to green for the highest.
kit::Color barColor(float height) {
    const float share = (height - 2) / (stripHeight - 2);
    const int red = static_cast<int>(255 * std::min(1.0f, 2 - 2 * share));
    const int green = static_cast<int>(255 * std::min(1.0f, 2 * share));
    return kit::Color(red, green, 60, 220);
}

}  // namespace

std::vector<QualityStrip::Pair> ComparisonApp::stripPairs() {
    const int positions = static_cast<int>(timeSlider->getMaximum()) + 1;
    std::vector<QualityStrip::Pair> pairs(static_cast<std::size_t>(std::max(0, positions)));
    // Where the time slider stands now (mainPosition lags behind it until the next update
    // when main play has just moved it).
    const float here = timeSlider->getRangeValue();
    if (timeSync.isOn()) {
        // Each lane locked where it stands, as the main timeline will find it when it moves.
        for (VideoLane* lane : lanes()) timeSync.relock(*lane, here);
        for (int p = 0; p < positions; ++p)
            pairs[p] = {timeSync.frameAt(video1, static_cast<float>(p)),
                        timeSync.frameAt(video2(), static_cast<float>(p))};
        return pairs;
    }
    // The frames the videos would show were the time slider moved to p: both move by the
    // same amount from where they stand.
    auto frameOf = [&](const VideoLane& lane, int p) {
        const int frame = frameAt(lane.slider->getRangeValue() + static_cast<float>(p) - here);
        return frame >= 0 && frame < lane.frameCount ? frame : -1;
    };
    for (int p = 0; p < positions; ++p) {
        const int frame1 = frameOf(video1, p);
        pairs[p] = {frame1, isMapped() ? mappedPair(frame1) : frameOf(video2(), p)};
    }
    return pairs;
}

int ComparisonApp::mappedPair(int frame1) const {
    const align::FrameMap& map = *video2().frameMap;
    return frame1 >= 0 && frame1 < map.frames1() ? map.frame2[frame1] : -1;
}

std::vector<ComparisonApp::MapMark> ComparisonApp::stripMapMarks() {
    std::vector<MapMark> marks;
    if (!isMapped()) return marks;
    const align::FrameMap& map = *video2().frameMap;
    const int positions = static_cast<int>(timeSlider->getMaximum()) + 1;
    marks.assign(static_cast<std::size_t>(std::max(0, positions)), MapMark::none);
    const float here = timeSlider->getRangeValue();
    int last2 = -1;
    for (int p = 0; p < positions; ++p) {
        const int frame1 = frameAt(video1.slider->getRangeValue() + static_cast<float>(p) - here);
        if (frame1 < 0 || frame1 >= map.frames1()) continue;
        const int frame2 = map.frame2[frame1];
        if (frame2 < 0) {
            marks[p] = MapMark::notInVideo2;
            continue;
        }
        // Video 2 steps over frames of its own here (not its repeated ones).
        for (int j = last2 + 1; last2 >= 0 && j < frame2; ++j)
            if (!map.repeated2[j]) marks[p] = MapMark::notInVideo1Before;
        last2 = frame2;
    }
    return marks;
}

void ComparisonApp::refreshStrip() {
    if (!strip || !stripStale) return;
    stripStale = false;
    // Hidden, the values of the old offset are dropped; shown, the new ones are measured.
    strip->restart(metricsShown ? stripPairs() : std::vector<QualityStrip::Pair>{});
}

void ComparisonApp::pauseStripWhileMainPlays() {
    if (strip) strip->setPaused(mainPlaying);
}

kit::Rectangle ComparisonApp::stripPlace() const {
    // As wide as the time slider's track, so that each point of the strip lies over the
    // point of the slider that shows that pair; above the main panel, whose first row
    // (its title) it leaves uncovered.
    const gui::Rect* track = timeSlider->bounds();
    const float bottom = mainPanel->bounds()->absoluteY() - stripGap;
    return {track->absoluteX(), bottom - stripHeight, track->width, stripHeight};
}

void ComparisonApp::drawStrip() {
    const std::vector<QualityStrip::Value> values = strip->values();
    const kit::Rectangle place = stripPlace();
    kit::pushStyle();
    kit::pushAttributes();  // the blending goes with the strip
    kit::enableAlphaBlending();
    kit::fill();
    kit::setColor(kit::Color(0, 0, 0, 110));
    kit::drawRect(place.x, place.y, place.width, place.height);
    // Each column of pixels shows the lowest value of the positions under it (the
    // nearest one when positions are fewer than pixels); neighbouring columns of the same
    // height make one bar.
    const double perColumn = std::max(1.0f, timeSlider->getMaximum()) / place.width;
    const int columns = static_cast<int>(place.width);
    std::vector<float> heights(static_cast<std::size_t>(std::max(0, columns)), 0.0f);
    for (int column = 0; column < columns; ++column) {
        const auto from = static_cast<std::size_t>(std::lround(column * perColumn));
        const auto to =
            std::max(from + 1, static_cast<std::size_t>(std::lround((column + 1) * perColumn)));
        for (std::size_t p = from; p < to && p < values.size(); ++p) {
            if (values[p].state != QualityStrip::Value::State::measured) continue;
            const float height = barHeight(values[p].psnr);
            heights[column] = heights[column] == 0 ? height : std::min(heights[column], height);
        }
    }
    for (int column = 0; column < columns;) {
        const float height = heights[column];
        int end = column + 1;
        while (end < columns && heights[end] == height) ++end;
        if (height > 0) {
            kit::setColor(barColor(height));
            kit::drawRect(place.x + static_cast<float>(column), place.y + place.height - height,
                          static_cast<float>(end - column), height);
        }
        column = end;
    }
    // The map's spans: where video 2 does not have video 1's frame (no PSNR to measure
    // there), and a line where it steps over frames only it has.
    const std::vector<MapMark> marks = stripMapMarks();
    for (int column = 0; column < columns; ++column) {
        const auto from = static_cast<std::size_t>(std::lround(column * perColumn));
        const auto to =
            std::max(from + 1, static_cast<std::size_t>(std::lround((column + 1) * perColumn)));
        MapMark mark = MapMark::none;
        for (std::size_t p = from; p < to && p < marks.size(); ++p) mark = std::max(mark, marks[p]);
        if (mark == MapMark::none) continue;
        kit::setColor(mark == MapMark::notInVideo2 ? kit::Color(80, 120, 255, 200)
                                                   : kit::Color(255, 80, 255, 230));
        kit::drawRect(place.x + static_cast<float>(column), place.y, 1, place.height);
    }
    // A faint marker where the time slider stands.
    kit::setColor(kit::Color(255, 255, 255, 120));
    kit::drawRect(place.x + place.width * timeSlider->getNormalizedValue(), place.y, 1,
                  place.height);
    kit::popAttributes();
    kit::popStyle();
}

void ComparisonApp::jumpToWorst(int direction) {
    refreshStrip();
    const int here = frameAt(timeSlider->getRangeValue());
    double rate = timeSync.isOn() ? 1 / timeSync.mainFrameSeconds() : video1.source.frameRate();
    if (!(rate > 0)) rate = 30;
    const int reach = static_cast<int>(std::lround(10 * rate));
    const std::vector<QualityStrip::Value> values =
        strip ? strip->values() : std::vector<QualityStrip::Value>{};
    int worst = -1;
    // The nearest of equally low values.
    for (int step = 1; step <= reach; ++step) {
        const int p = here + direction * step;
        if (p < 0 || p >= static_cast<int>(values.size())) break;
        const QualityStrip::Value& value = values[p];
        if (value.state != QualityStrip::Value::State::measured) continue;
        if (worst < 0 || value.psnr < values[worst].psnr) worst = p;
    }
    if (worst < 0) {
        std::cout << "strip: no PSNR measured yet in the " << (direction > 0 ? "next" : "previous")
                  << " 10 s" << std::endl;
        return;
    }
    timeSlider->setValue(static_cast<float>(worst));
    timeSlider->reportOwnChange();
}

}  // namespace framepair
