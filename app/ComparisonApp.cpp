// Setup and drawing of the comparison player: finding and opening the two
// videos, sizing their display, and drawing them side by side.
#include "app/ComparisonApp.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <iostream>

#include "app/VideoFolder.h"
#include "gui/Canvas.h"
#include "gui/Slider.h"
#include "kit/DataPath.h"
#include "kit/Graphics.h"
#include "kit/Loop.h"
#include "kit/Runtime.h"

namespace framepair {

ComparisonApp::ComparisonApp(VideoChoice videoChoice) : choice(std::move(videoChoice)) {}

// Members are destroyed in reverse order: frame images, sources, scratch matrix.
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
    // Frames are read in the layout the renderer uploads fastest.
    source1.setPixelLayout(video::PixelLayout::bgrx);
    source2.setPixelLayout(video::PixelLayout::bgrx);
    // Main play reads up to one update ahead of the frame shown (ReadAhead).
    source1.setFramesReadAhead(largestSpeedStep());
    source2.setFramesReadAhead(largestSpeedStep());
    // Both files open at the same time: most of opening is decoding, which one file
    // alone does not spread over the machine's cores.
    std::future<bool> second = std::async(std::launch::async, [this, &path2] { return source2.open(path2); });
    source1.open(path1);
    second.get();
    // Both sources are checked: a second video that does not open is as much a
    // problem as the first.
    if (!source1.isOpened()) std::cout << "unable to load video \n" << path1 << ": " << source1.openError() << "\n";
    if (!source2.isOpened()) std::cout << "unable to load video \n" << path2 << ": " << source2.openError() << "\n";
    return true;
}

void ComparisonApp::setup() {
    baseFrameRate = kit::getFrameRate();
    windowWidth = kit::getWindowWidth();

    videosFound = openVideos();
    if (!videosFound) {
        if (kit::Loop* loop = kit::Loop::current()) loop->requestQuit();
        return;
    }

    mainPlaying = video1Playing = video2Playing = false;
    speedStep = 1;

    // Provisional counts for files still being indexed: update() adopts the final ones.
    // (Whether a count is final is asked first: the index may finish in between.)
    frameCount1Final = source1.frameCountKnown();
    frameCount2Final = source2.frameCountKnown();
    frameCount1 = static_cast<float>(source1.frameCount());
    frameCount2 = static_cast<float>(source2.frameCount());
    maxFrameCount = frameCount1 > frameCount2 ? frameCount1 : frameCount2;
    mainPosition = 0;

    // Both videos are shown at video 1's proportions (as a player shows it: turned,
    // its pixels' shape applied). A first video without a picture gives 0; then the
    // second video's proportions, or 16:9, keep the layout finite.
    if (source1.displayAspectRatio() > 0)
        aspectRatio = static_cast<float>(source1.displayAspectRatio());
    else if (source2.displayAspectRatio() > 0)
        aspectRatio = static_cast<float>(source2.displayAspectRatio());
    else
        aspectRatio = 16.0f / 9.0f;

    displayWidth = static_cast<float>(windowWidth / 2 - 80);
    displayHeight = displayWidth / aspectRatio;
    std::cout << displayWidth << ", " << displayHeight << "\n";

    fitPicturesToDisplay();
    // The first frames are converted at the same time too.
    std::future<void> first2 = std::async(std::launch::async, [this] {
        source2.seek(0);
        source2.read(decodedFrame2);
    });
    source1.seek(0);
    source1.read(decodedFrame);
    first2.get();
    uploadFrame(frameImage1, decodedFrame);
    uploadFrame(frameImage2, decodedFrame2);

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
        // As if each video's slider had been dragged there.
        video1Slider->setValue(static_cast<float>(choice.startFrames->first));
        video1Slider->reportOwnChange();
        video2Slider->setValue(static_cast<float>(choice.startFrames->second));
        video2Slider->reportOwnChange();
    }
}

void ComparisonApp::adoptFinalFrameCounts() {
    bool changed = false;
    auto adopt = [&changed](const video::VideoSource& source, bool& final, float& count,
                            gui::Slider* slider) {
        if (final || !source.frameCountKnown()) return;
        final = true;
        const float counted = static_cast<float>(source.frameCount());
        if (counted == count) return;
        count = counted;
        slider->setMaximum(counted);
        changed = true;
    };
    adopt(source1, frameCount1Final, frameCount1, video1Slider);
    adopt(source2, frameCount2Final, frameCount2, video2Slider);
    if (!changed) return;
    maxFrameCount = std::max(frameCount1, frameCount2);
    timeSlider->setMaximum(maxFrameCount);
    mainPosition = timeSlider->getRangeValue();
}

void ComparisonApp::fitPicturesToDisplay() {
    // Whole pixels that cover the rectangle (its height is seldom a whole number).
    const int width = static_cast<int>(std::ceil(displayWidth));
    const int height = static_cast<int>(std::ceil(displayHeight));
    source1.setLargestPictureSize(width, height);
    source2.setLargestPictureSize(width, height);
}

void ComparisonApp::uploadFrame(kit::Image& image) { uploadFrame(image, decodedFrame); }

void ComparisonApp::uploadFrame(kit::Image& image, const cv::Mat& frame) {
    // The sources deliver blue, green, red and an unused fourth byte (three bytes
    // where a source was not told otherwise); the image keeps that order and the
    // renderer uploads it as such, so nothing is swapped here.
    image.setFromPixels(frame.data, frame.cols, frame.rows,
                        frame.channels() == 4 ? kit::PixelFormat::bgrx : kit::PixelFormat::bgr);
}

void ComparisonApp::draw() {
    kit::setBackground(kit::Color(static_cast<int>(backgroundRed), static_cast<int>(backgroundGreen),
                                  static_cast<int>(backgroundBlue), 255));
    frameImage1.draw(20, 20, 0, displayWidth, displayHeight);
    frameImage2.draw(displayWidth + 30, 20, 0, displayWidth, displayHeight);
}

gui::Canvas* ComparisonApp::panel(const std::string& which) const {
    if (which == "main") return mainPanel.get();
    if (which == "video1") return video1Panel.get();
    if (which == "video2") return video2Panel.get();
    if (which == "speed") return speedPanel.get();
    if (which == "button") return buttonPanel.get();
    if (which == "about") return aboutPanel.get();
    return nullptr;
}

}  // namespace framepair
