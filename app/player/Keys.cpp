// Keyboard shortcuts and shutdown. Each key changes a widget the way a click
// would and makes it report its own change, so the change handler does the work
// and the panels always show what the keys did.
#include <algorithm>
#include <iostream>
#include <optional>

#include "app/player/ComparisonApp.h"
#include "app/files/SavePair.h"
#include "app/Speeds.h"
#include "gui/Canvas.h"
#include "gui/Radio.h"
#include "gui/Slider.h"
#include "gui/Toggle.h"
#include "kit/AppEvents.h"

namespace framepair {

void ComparisonApp::keyPressed(int key) {
    if (!videosFound) return;
    auto* mainToggle = dynamic_cast<gui::Toggle*>(mainPanel->findWidget("PLAY_MAIN_BT"));
    auto* radio = dynamic_cast<gui::Radio*>(speedPanel->findWidget("RADIO"));
    if (viewKeyPressed(key)) return;

    switch (key) {
        case ' ':
            if (!mainToggle) return;
            mainToggle->setValue(!mainPlaying);
            mainToggle->reportOwnChange();
            break;
        case 'a':
        case 'd':
            if (!mainToggle) return;
            if (mainPlaying) {
                mainToggle->setValue(false);
                mainToggle->reportOwnChange();
                return;
            }
            timeSlider->setValue(timeSlider->getRangeValue() +
                                 (key == 'a' ? -1.0f : 1.0f) * timeSlider->getIncrement());
            timeSlider->reportOwnChange();
            break;
        case 'p':
            paddingShown = !paddingShown;
            mainPanel->setWidgetPaddingShown(paddingShown);
            break;
        case 'm': toggleMetrics(); break;
        case 'n':
        case 'b': jumpToWorst(key == 'n' ? +1 : -1); break;
        case 's':
        case 'w':
            if (!radio || !radio->getActive()) return;
            radio->activate(neighbourSpeed(radio->getActive()->getName(), key == 's' ? -1 : +1));
            radio->reportOwnChange();
            break;
        // Inspecting the pair: saving it, and locking the main timeline in time.
        case 'f':
            saveShownPair(video1, video2(), scopeKind, {scopeCrop(video1), scopeCrop(video2())});
            break;
        case 'g': cycleScopes(); break;
        case 'G': switchScopesOfWholeFrame(); break;
        case 't':
            if (!timeSync.isOn()) dropFrameMap("time-locked play");
            setTimeLocked(!timeSync.isOn());
            std::cout << (timeSync.isOn() ? "sync: time" : "sync: frame") << std::endl;
            break;
        case 'o': startAlignment(); break;
        case 'c':
            setToneCurve(video::nextToneCurve(choice.toneCurve));
            std::cout << "tone mapping: " << video::toneCurveName(choice.toneCurve) << std::endl;
            break;
        // The renditions: the next, the one before, or one by its number.
        case kit::keyTab:
        case kit::keyBackTab: {
            const int count = renditionCount();
            if (count < 2) return;
            const int step = key == kit::keyTab ? 1 : count - 1;
            showRendition((shownRenditionNumber() - 1 + step) % count + 1);
            break;
        }
        case 'e': writeStripReport(); break;
        default:
            if (key >= '1' && key <= '9' && renditionCount() > 1) showRendition(key - '0');
            break;  // every other key is the panels' and the kit's
    }
}

void ComparisonApp::setToneCurve(video::ToneCurve curve) {
    choice.toneCurve = curve;
    for (VideoLane* lane : lanes()) lane->setToneCurve(curve);
}

void ComparisonApp::startAlignment() {
    if (!alignTask.start(choice.path1, video2().filePath)) {
        std::cout << "offset: still looking for the offset" << std::endl;
        return;
    }
    alignedRendition = shownRendition;
    std::cout << "offset: looking for the offset of video 2 against video 1..." << std::endl;
}

void ComparisonApp::finishAlignment() {
    std::optional<AlignTask::Result> result = alignTask.takeResult();
    if (!result) return;
    const align::OffsetResult& offset = result->offset;
    const align::FrameMap& map = result->map;
    const bool mapFound = map.outcome == align::FrameMap::Outcome::found;
    // An unedited pair: the map is the offset, and "o" moves video 2 to it as it always has.
    const std::optional<int> plain = mapFound ? map.plainOffset() : std::nullopt;
    const bool offsetFound = offset.outcome == align::OffsetResult::Outcome::found;
    const bool edited = mapFound && !(plain && offsetFound && *plain == offset.offset);
    // The result belongs to the rendition it was looked for: shown no more, that lane keeps
    // it (its map or its offset) for when it shows again.
    if (alignedRendition != shownRendition) {
        VideoLane& lane = *renditions[alignedRendition];
        std::cout << "rendition " << alignedRendition + 1 << ": "
                  << (edited ? align::summaryOf(map).line() : offset.line()) << std::endl;
        if (edited)
            lane.frameMap = std::make_shared<align::FrameMap>(std::move(result->map));
        else
            lane.frameMap.reset();
        if (!edited && offsetFound) lane.alignment.offset = offset.offset;
        return;
    }
    if (edited) {
        if (timeSync.isOn()) setTimeLocked(false);  // the map pairs frames, not times
        adoptFrameMap(std::make_shared<align::FrameMap>(std::move(result->map)));
        return;
    }
    dropFrameMap("a plain offset found");
    std::cout << offset.line() << std::endl;
    if (!offsetFound) return;
    // Video 1 stays; video 2 goes to the frame that shows with it, as far as it has one.
    const int wanted = video1.shownFrame() + offset.offset;
    const int last = std::max(0, video2().frameCount - 1);
    const int frame = std::clamp(wanted, 0, last);
    video2().slider->setValue(static_cast<float>(frame));
    video2().slider->reportOwnChange();
    if (frame != wanted)
        std::cout << "offset: video 2 has no frame " << wanted << "; it shows frame " << frame
                  << std::endl;
}

void ComparisonApp::exit() {
    alignTask.stop();  // a search under way ends before the program
    mainPlaying = false;
    // Each panel deletes its widgets, the three sliders among them.
    mainPanel.reset();
    video1.panel.reset();
    video1.slider = nullptr;
    for (auto& lane : renditions) {
        lane->panel.reset();
        lane->slider = nullptr;
    }
    speedPanel.reset();
    buttonPanel.reset();
    aboutPanel.reset();
    timeSlider = nullptr;
    helpPicture.reset();  // after the overlay that showed it
    readout.reset();      // its helper stops before the files go
    strip.reset();
    video1.release();
    for (auto& lane : renditions) lane->release();
}

void ComparisonApp::dragEvent(kit::DragInfo) {}
void ComparisonApp::gotMessage(kit::Message) {}

}  // namespace framepair
