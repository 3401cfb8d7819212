// The playback clock: each update advances the playing timelines by a whole
// number of frames, and the two seeks jump a video to a given frame. The
// positions live in the sliders: a video slider's value is the index of the
// frame shown, the time slider's value is the main position. Main play reads
// each update's frames while the window draws the update before (ReadAhead).
#include <functional>
#include <future>
#include <iostream>

#include "app/ComparisonApp.h"
#include "app/SliderFrames.h"
#include "gui/Slider.h"

namespace framepair {

void ComparisonApp::playMain() {
    struct Lane {
        gui::Slider* slider;
        video::VideoSource& source;
        ReadAhead& ahead;
        kit::Image& image;
        cv::Mat& frame;
        bool moves;
        bool readAlready;
        bool read;
    } lanes[] = {{video1Slider, source1, readAhead1, frameImage1, decodedFrame, false, false, false},
                 {video2Slider, source2, readAhead2, frameImage2, decodedFrame2, false, false, false}};
    for (Lane& lane : lanes) {
        // The frame shown, as a whole number, so the end rule and the next
        // position do not drift with the slider's rounding.
        const int shown = frameAt(lane.slider->getRangeValue());
        // A video too close to its end stays where it is.
        lane.moves = lane.slider->getMaximum() > static_cast<float>(shown + speedStep);
        // The frames read while the last update was drawn are these very frames
        // unless something moved the video or changed the speed since.
        lane.readAlready = lane.moves && lane.ahead.holds(shown + 1, speedStep);
        if (lane.readAlready)
            lane.read = lane.ahead.take(lane.frame);
        else
            lane.ahead.putBack();
    }
    // The two videos decode at the same time (video 2 on a helper thread): one
    // decoder alone does not keep the machine's cores busy.
    auto readsNow = [](const Lane& lane) { return lane.moves && !lane.readAlready; };
    std::future<void> second;
    if (readsNow(lanes[1]))
        second = std::async(std::launch::async, [this, &lanes] {
            lanes[1].read = readFrames(lanes[1].source, speedStep, lanes[1].frame);
        });
    if (readsNow(lanes[0])) lanes[0].read = readFrames(lanes[0].source, speedStep, lanes[0].frame);
    if (second.valid()) second.get();

    for (Lane& lane : lanes) {
        if (!lane.moves) continue;
        const int shown = frameAt(lane.slider->getRangeValue());
        // A frame that cannot be decoded (a damaged file) leaves the last picture.
        if (lane.read)
            uploadFrame(lane.image, lane.frame);
        else
            std::cout << "cannot read frame " << shown + speedStep << std::endl;
        lane.slider->setValue(static_cast<float>(shown) +
                              lane.slider->getIncrement() * static_cast<float>(speedStep));
    }
    timeSlider->setValue(timeSlider->getRangeValue() +
                         timeSlider->getIncrement() * static_cast<float>(speedStep));

    // The next update's frames are read while the window draws this one.
    for (Lane& lane : lanes) {
        const int shown = frameAt(lane.slider->getRangeValue());
        if (lane.slider->getMaximum() > static_cast<float>(shown + speedStep))
            lane.ahead.start(lane.source, shown + 1, speedStep);
    }
}

void ComparisonApp::update() {
    if (!videosFound) return;
    // Frames read ahead are finished before anything else uses the sources.
    readAhead1.finish();
    readAhead2.finish();
    adoptFinalFrameCounts();
    mainPosition = timeSlider->getRangeValue();
    layoutPanels();
    fitPicturesToDisplay();

    if (mainPlaying) {
        playMain();
        return;
    }
    readAhead1.putBack();
    readAhead2.putBack();

    auto playAlone = [this](gui::Slider* slider, video::VideoSource& source, kit::Image& image) {
        bool shownFrameRead = false;
        for (int i = 0; i < speedStep; ++i) {
            const int next = source.nextFrameIndex();
            // Past the last frame nothing more is read and the last picture stays.
            if (next < source.frameCount()) {
                // Only the frame that will be shown is converted; the very last frame
                // of the video is shown even when the step would go past it.
                if (i == speedStep - 1 || next == source.frameCount() - 1)
                    shownFrameRead = source.read(decodedFrame);
                else
                    source.grab();
            }
            slider->setValue(static_cast<float>(frameAt(slider->getRangeValue())) +
                             slider->getIncrement());
        }
        if (shownFrameRead) uploadFrame(image);
    };
    if (video1Playing) playAlone(video1Slider, source1, frameImage1);
    if (video2Playing) playAlone(video2Slider, source2, frameImage2);
}

namespace {

void seekVideo(video::VideoSource& source, int frameIndex, cv::Mat& decodedFrame,
               const std::function<void()>& upload) {
    if (source.seek(frameIndex) && source.read(decodedFrame) && !decodedFrame.empty()) {
        upload();
        return;
    }
    std::cout << "cannot read frame " << frameIndex << std::endl;
}

}  // namespace

void ComparisonApp::seekVideo1(int frameIndex) {
    readAhead1.forget();
    seekVideo(source1, frameIndex, decodedFrame, [this] { uploadFrame(frameImage1); });
}

void ComparisonApp::seekVideo2(int frameIndex) {
    readAhead2.forget();
    seekVideo(source2, frameIndex, decodedFrame, [this] { uploadFrame(frameImage2); });
}

}  // namespace framepair
