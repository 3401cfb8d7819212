// The playback clock: each update advances the playing timelines by a whole
// number of frames, and the two seeks jump a video to a given frame. The
// positions live in the sliders: a video slider's value is the index of the
// frame shown, the time slider's value is the main position.
#include <functional>
#include <future>
#include <iostream>

#include "app/ComparisonApp.h"
#include "app/SliderFrames.h"
#include "gui/Slider.h"

namespace framepair {

bool ComparisonApp::readFrames(video::VideoSource& source, int count, cv::Mat& into) {
    // Frames before the last one are only decoded, never converted: they are
    // skipped at speeds above one frame per update.
    for (int i = 0; i < count - 1; ++i) source.grab();
    return source.read(into) && !into.empty();
}

void ComparisonApp::update() {
    if (!videosFound) return;
    adoptFinalFrameCounts();
    mainPosition = timeSlider->getRangeValue();
    layoutPanels();
    fitPicturesToDisplay();

    if (mainPlaying) {
        struct Lane {
            gui::Slider* slider;
            video::VideoSource& source;
            kit::Image& image;
            cv::Mat& frame;
            bool moves;
            bool read;
        } lanes[] = {{video1Slider, source1, frameImage1, decodedFrame, false, false},
                     {video2Slider, source2, frameImage2, decodedFrame2, false, false}};
        for (Lane& lane : lanes) {
            // The frame shown, as a whole number, so the end rule and the next
            // position do not drift with the slider's rounding.
            const float v = static_cast<float>(frameAt(lane.slider->getRangeValue()));
            // A video too close to its end stays where it is.
            lane.moves = lane.slider->getMaximum() > v + static_cast<float>(speedStep);
        }
        // The two videos decode at the same time (video 2 on a helper thread): one
        // decoder alone does not keep the machine's cores busy.
        std::future<void> second;
        if (lanes[1].moves)
            second = std::async(std::launch::async, [this, &lanes] {
                lanes[1].read = readFrames(lanes[1].source, speedStep, lanes[1].frame);
            });
        if (lanes[0].moves) lanes[0].read = readFrames(lanes[0].source, speedStep, lanes[0].frame);
        if (second.valid()) second.get();
        for (Lane& lane : lanes) {
            if (!lane.moves) continue;
            const float v = static_cast<float>(frameAt(lane.slider->getRangeValue()));
            // A frame that cannot be decoded (a damaged file) leaves the last picture.
            if (lane.read)
                uploadFrame(lane.image, lane.frame);
            else
                std::cout << "cannot read frame " << static_cast<int>(v) + speedStep << std::endl;
            lane.slider->setValue(v + lane.slider->getIncrement() * static_cast<float>(speedStep));
        }
        timeSlider->setValue(timeSlider->getRangeValue() +
                             timeSlider->getIncrement() * static_cast<float>(speedStep));
        return;
    }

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
    seekVideo(source1, frameIndex, decodedFrame, [this] { uploadFrame(frameImage1); });
}

void ComparisonApp::seekVideo2(int frameIndex) {
    seekVideo(source2, frameIndex, decodedFrame, [this] { uploadFrame(frameImage2); });
}

}  // namespace framepair
