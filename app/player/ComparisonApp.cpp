// Setup and drawing of the comparison player: finding and opening the two
// videos, sizing their display, and drawing them side by side.
#include "app/player/ComparisonApp.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <iostream>

#include "app/player/Layout.h"
#include "app/Speeds.h"
#include "app/files/VideoFolder.h"
#include "gui/Canvas.h"
#include "gui/Slider.h"
#include "kit/DataPath.h"
#include "kit/Graphics.h"
#include "kit/Loop.h"
#include "kit/Runtime.h"
#include "kit/TrueTypeFont.h"

namespace framepair {

ComparisonApp::ComparisonApp(VideoChoice videoChoice)
    : choice(std::move(videoChoice)), views(choice.views) {
    // Every rendition is a lane of video 2; only the one shown has its file open at first.
    renditions.push_back(std::make_unique<VideoLane>(2));
    for (const std::string& path : choice.morePaths) {
        renditions.push_back(std::make_unique<VideoLane>(2));
        renditions.back()->filePath = path;
    }
}

// Members are destroyed in reverse order: the lanes (pictures, read-aheads,
// sources, panels) before the main panels.
ComparisonApp::~ComparisonApp() = default;

bool ComparisonApp::openVideos() {
    std::string path1 = choice.path1, path2 = choice.path2;
    if (path1.empty() || path2.empty()) {
        const std::vector<std::string> entries = listVideoFolder();
        if (entries.size() > 2) std::cout << "Error: More than 2 video were found \n";
        if (entries.size() < 2) {
            std::cout << notEnoughVideosMessage() << std::endl;
            return false;
        }
        path1 = kit::dataPath(videoFolder + "/" + entries[0]);
        path2 = kit::dataPath(videoFolder + "/" + entries[1]);
    }
    // Kept for the alignment and the measures, which read both files again on their own.
    choice.path1 = path1;
    choice.path2 = path2;
    // Both files open at the same time: most of opening is decoding, which one file
    // alone does not spread over the machine's cores. Meanwhile the renderer readies
    // itself for the pictures.
    const int framesReadAhead = ReadAhead::kRunsHeld * largestSpeedStep();
    const video::ToneCurve curve = choice.toneCurve;
    auto openOn = [framesReadAhead, curve](VideoLane& lane, const std::string& path) {
        return std::async(std::launch::async, [&lane, &path, framesReadAhead, curve] {
            return lane.open(path, framesReadAhead, curve);
        });
    };
    std::future<bool> first = openOn(video1, path1), second = openOn(video2(), path2);
    video2().everOpened = true;
    kit::prepareForPictures();
    first.get();
    second.get();
    // Both sources are checked: a second video that does not open is as much a
    // problem as the first.
    for (const auto& [lane, path] :
         {std::make_pair(&video1, &path1), std::make_pair(&video2(), &path2)})
        if (!lane->source.isOpened())
            std::cout << "unable to load video \n"
                      << *path << ": " << lane->source.openError() << "\n";
        else if (!lane->source.openNotice().empty())
            std::cout << *path << ": " << lane->source.openNotice() << "\n";
    return true;
}

float ComparisonApp::proportionsOf(const VideoLane& lane) const {
    const VideoLane& other = &lane == &video1 ? video2() : video1;
    if (lane.proportions() > 0) return static_cast<float>(lane.proportions());
    if (other.proportions() > 0) return static_cast<float>(other.proportions());
    return 16.0f / 9.0f;
}

void ComparisonApp::setup() {
    baseFrameRate = kit::getFrameRate();

    videosFound = openVideos();
    if (!videosFound) {
        if (kit::Loop* loop = kit::Loop::current()) loop->requestQuit();
        return;
    }

    mainPlaying = false;
    speedStep = 1;

    // Provisional counts for files still being indexed: update() adopts the final ones.
    // (Whether a count is final is asked first: the index may finish in between.)
    for (VideoLane* lane : lanes()) {
        lane->playing = false;
        lane->frameCountFinal = lane->source.frameCountKnown();
        lane->frameCount = lane->source.frameCount();
    }
    maxFrameCount = std::max(video1.frameCount, video2().frameCount);
    mainPosition = 0;

    placePictures();
    std::cout << video1.placed.width << ", " << video1.placed.height << "\n";

    fitPicturesToDisplay();
    // The first frames are converted at the same time too.
    std::future<void> first2 =
        std::async(std::launch::async, [this] { video2().readFirstFrame(); });
    video1.readFirstFrame();
    first2.get();
    for (VideoLane* lane : lanes()) lane->upload();

    kit::setVerticalSync(true);
    kit::enableSmoothing();
    paddingShown = false;

    buildPanels();

    backgroundRed = backgroundGreen = backgroundBlue = 50;
    kit::setBackground(kit::Color(50, 50, 50, 255));
    colorPanels();

    // Pace playback the same on every display, with or without vertical sync.
    kit::setFrameRate(static_cast<int>(baseFrameRate));

    if (choice.startFrames) {
        // As if each video's slider had been dragged there and the main timeline
        // then moved to the earlier of the two, so the offset holds from the start
        // and "a" steps both videos back.
        video1.slider->setValue(static_cast<float>(choice.startFrames->first));
        video1.slider->reportOwnChange();
        video2().slider->setValue(static_cast<float>(choice.startFrames->second));
        video2().slider->reportOwnChange();
        const int earlier = std::min(video1.shownFrame(), video2().shownFrame());
        timeSlider->setValue(static_cast<float>(earlier));
        mainPosition = timeSlider->getRangeValue();
    }
    // The renditions not shown yet start at the offset of the first.
    for (auto& rendition : renditions)
        rendition->alignment.offset = video2().shownFrame() - video1.shownFrame();
    if (choice.timeLocked) setTimeLocked(true);
    if (choice.scopes) setScopes(choice.scopes);
}

void ComparisonApp::adoptFinalFrameCounts() {
    bool changed = false;
    for (VideoLane* lane : lanes())
        if (lane->adoptFinalCount()) changed = true;
    if (!changed) return;
    stripStale = true;
    maxFrameCount = std::max(video1.frameCount, video2().frameCount);
    timeSlider->setMaximum(static_cast<float>(mainTimelineLength()));
    mainPosition = timeSlider->getRangeValue();
}

bool ComparisonApp::isAnimating() const {
    // A source that did not open never gets a final count and changes nothing. The
    // frame times come with the count or after it; the window title shows them.
    bool countsComing = false;
    for (const VideoLane* lane : {&video1, &video2()})
        if (lane->source.isOpened() && (!lane->frameCountFinal || !lane->source.timesKnown()))
            countsComing = true;
    // A measurement under way is drawn as soon as it is done.
    const bool measuring =
        metricsShown && ((readout && readout->pending()) || (strip && strip->running()));
    return mainPlaying || video1.playing || video2().playing || countsComing || measuring ||
           alignTask.running() || scopesPending();
}

Layout ComparisonApp::placePictures() {
    const Layout layout = layoutFor(kit::getWindowWidth(), kit::getWindowHeight(),
                                    proportionsOf(video1), proportionsOf(video2()), panelContent);
    displayWidth = layout.displayWidth;
    displayHeight = layout.displayHeight;
    video1.placed = layout.picture1;
    video2().placed = layout.picture2;
    video1.scopePlaced = scopePlace(layout.place1, displayWidth, displayHeight);
    video2().scopePlaced = scopePlace(layout.place2, displayWidth, displayHeight);
    // The wipe's one picture spans both places; the difference takes video 1's size.
    viewPlaces.picture1 = layout.picture1;
    viewPlaces.picture2 = layout.picture2;
    viewPlaces.wipe = fitInside(layout.place1, layout.place2.x + displayWidth - layout.place1.x,
                                displayHeight, proportionsOf(video1));
    viewPlaces.difference =
        fitInside(layout.place2, displayWidth, displayHeight, proportionsOf(video1));
    return layout;
}

bool ComparisonApp::fitPicturesToDisplay() {
    bool changed = false;
    for (VideoLane* lane : lanes()) {
        // Zoomed pictures and the readout take their pixels from the full frame.
        if (views.needsFullFrames()) {
            if (lane->fitPicture(0, 0)) changed = true;
            continue;
        }
        // Whole pixels that cover the rectangle (its height is seldom a whole number).
        const int width = static_cast<int>(std::ceil(lane->placed.width));
        const int height = static_cast<int>(std::ceil(lane->placed.height));
        if (lane->fitPicture(width, height)) changed = true;
    }
    return changed;
}

void ComparisonApp::draw() {
    kit::setBackground(kit::Color(static_cast<int>(backgroundRed),
                                  static_cast<int>(backgroundGreen),
                                  static_cast<int>(backgroundBlue), 255));
    if (videosFound) views.fitZoomLimit(video1, video2(), viewPlaces);
    // Whatever the view, the title and the measures follow the frames shown.
    if (views.plain()) {
        for (VideoLane* lane : lanes())
            lane->picture.draw(lane->placed.x, lane->placed.y, 0, lane->placed.width,
                               lane->placed.height);
    } else {
        views.draw(video1, video2(), viewPlaces);
    }
    windowTitle.show(video1, video2(), shownRenditionNumber(), renditionCount());
    drawScopes();
    if (metricsShown) {
        drawMetrics();
        drawStrip();
    }
    drawAlignmentNotes();
}

gui::Canvas* ComparisonApp::panel(const std::string& which) const {
    if (which == "main") return mainPanel.get();
    if (which == "video1") return video1.panel.get();
    if (which == "video2") return video2().panel.get();
    if (which == "speed") return speedPanel.get();
    if (which == "button") return buttonPanel.get();
    if (which == "about") return aboutPanel.get();
    return nullptr;
}

}  // namespace framepair
