// Several renditions of one reference: video 2 is one of several lanes, one shown at a
// time. Tab, Shift+Tab and the digits switch between them; video 1 stays where it is and
// the rendition shown comes back at its own offset. The renditions shown last stay open
// (kOpenRenditions in all), so switching back to one is a matter of showing its picture.
#include <algorithm>
#include <iostream>

#include "app/Speeds.h"
#include "app/player/ComparisonApp.h"
#include "app/player/Layout.h"
#include "gui/Canvas.h"
#include "gui/Slider.h"

namespace framepair {

bool ComparisonApp::openRendition(VideoLane& lane) {
    const std::string path = lane.filePath;
    if (!lane.open(path, ReadAhead::kRunsHeld * largestSpeedStep(), choice.toneCurve)) {
        std::cout << "rendition " << path << " cannot be read: " << lane.source.openError()
                  << std::endl;
        lane.close();
        return false;
    }
    if (lane.everOpened) return true;
    // The first time: its count (adopted once final, as for any lane) and its panel.
    lane.everOpened = true;
    lane.frameCountFinal = lane.source.frameCountKnown();
    lane.frameCount = lane.source.frameCount();
    const Layout layout = placePictures();
    buildLanePanel(lane, layout.video2Panel);
    lane.slider->setValue(static_cast<float>(lane.shownFrame()));
    return true;
}

bool ComparisonApp::showRendition(int number) {
    if (!videosFound || number < 1 || number > renditionCount()) return false;
    const auto index = static_cast<std::size_t>(number - 1);
    if (index == shownRendition) return true;
    VideoLane& next = *renditions[index];
    next.settle();  // its source is the app's again
    if (!next.source.isOpened() && !openRendition(next)) return false;

    for (VideoLane* lane : lanes()) lane->readAhead.finish();
    if (strip) stripRecords[shownRendition] = stripRecord();
    video2().hide(video1.shownFrame());
    shownRendition = index;
    recentlyShown.erase(std::remove(recentlyShown.begin(), recentlyShown.end(), index),
                        recentlyShown.end());
    recentlyShown.insert(recentlyShown.begin(), index);
    closeRenditionsBeyondBound();

    // The tone curve chosen while it was hidden.
    if (video2().source.toneCurve() != choice.toneCurve) video2().setToneCurve(choice.toneCurve);
    // Its pictures may have other proportions and its count another length.
    layoutPanels();
    fitPicturesToDisplay();
    video2().showAt(video1.shownFrame());
    followFrameMap();  // a rendition with a frame map of its own shows its mapped frame
    if (scopeKind) setScopes(scopeKind);  // the scopes of the rendition shown
    // A panel shown again is drawn last: the help overlay goes back on top of it.
    if (aboutPanel && aboutPanel->isVisible()) {
        aboutPanel->setVisible(false);
        aboutPanel->setVisible(true);
    }
    adoptFinalFrameCounts();
    maxFrameCount = std::max(video1.frameCount, video2().frameCount);
    if (timeSync.isOn()) {
        timeSync.stop();
        timeSync.start(video1, video2(), timeSlider->getRangeValue());
    }
    timeSlider->setMaximum(static_cast<float>(mainTimelineLength()));
    mainPosition = timeSlider->getRangeValue();
    restartMeasuring();
    std::cout << "rendition " << number << "/" << renditionCount() << ": "
              << fileNameOf(video2().filePath) << std::endl;
    return true;
}

void ComparisonApp::prefetchHiddenRenditions() {
    for (std::size_t i = 0; i < renditions.size(); ++i) {
        VideoLane& lane = *renditions[i];
        if (i == shownRendition || !lane.source.isOpened()) continue;
        int frame = video1.shownFrame() + lane.alignment.offset;
        lane.prefetch(std::clamp(frame, 0, std::max(0, lane.frameCount - 1)));
    }
}

void ComparisonApp::closeRenditionsBeyondBound() {
    for (std::size_t i = kOpenRenditions; i < recentlyShown.size(); ++i)
        if (renditions[recentlyShown[i]]->source.isOpened()) renditions[recentlyShown[i]]->close();
}

}  // namespace framepair
