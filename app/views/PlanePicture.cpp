/*
 * Turns one component of a lane's decoded frame into a grey picture for the plane views. The enum
 * puts the picture before the components, so component -1 means the whole picture. update()
 * remakes the raw samples and the grey picture together when the lane's generation, the frame or
 * the component changes, and readers follow version() to notice it.
 */
#include "app/views/PlanePicture.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "app/lanes/VideoLane.h"

namespace framepair {

PlaneShown nextPlane(PlaneShown plane) {
    switch (plane) {
        case PlaneShown::picture: return PlaneShown::first;
        case PlaneShown::first: return PlaneShown::second;
        case PlaneShown::second: return PlaneShown::third;
        case PlaneShown::third: return PlaneShown::picture;
    }
    return PlaneShown::picture;
}

int componentOf(PlaneShown plane) { return static_cast<int>(plane) - 1; }

const char* componentName(int component, bool rgb) {
    static const char* const names[2][3] = {{"Y", "Cb", "Cr"}, {"R", "G", "B"}};
    return names[rgb ? 1 : 0][std::clamp(component, 0, 2)];
}

bool PlanePicture::update(const VideoLane& lane, int component) {
    const int frame = std::min(lane.shownFrame(), lane.frameCount - 1);
    const std::uint64_t generation = lane.picture.generation();
    // A failed attempt is remembered too: made_ answers false until one of the three changes.
    if (generation == generation_ && frame == frame_ && component == component_) return made_;
    generation_ = generation;
    frame_ = frame;
    component_ = component;
    made_ = lane.source.decodedPlane(frame, component, plane_);
    ++version_;
    if (!made_) {
        grey_.release();
        return false;
    }
    // Shown at 8 bits, the plane's full range to black .. white (the values written keep
    // every bit).
    cv::Mat eight;
    // A 10 bit plane is scaled by 255 / 1023, so 1023 becomes 255.
    plane_.samples.convertTo(eight, CV_8U, 255.0 / ((1 << plane_.bitDepth) - 1));
    cv::cvtColor(eight, grey_, cv::COLOR_GRAY2BGRA);
    return true;
}

}  // namespace framepair
