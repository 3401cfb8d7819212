#pragma once
#include <cstdint>
#include <string>

#include <opencv2/core/mat.hpp>

#include "video/DecodedSample.h"

namespace framepair {

struct VideoLane;

/// What the pictures show ("y" cycles): the picture itself, or one of its planes alone
/// as grey, at the plane's own resolution (Y, Cb, Cr; R, G, B for RGB files).
enum class PlaneShown { picture, first, second, third };

PlaneShown nextPlane(PlaneShown plane);
/// The component a plane view shows (0, 1, 2); -1 for the picture.
int componentOf(PlaneShown plane);
/// The name of component 0, 1 or 2: "Y", "Cb", "Cr", or "R", "G", "B".
const char* componentName(int component, bool rgb);

/// One lane's plane as a grey picture (blue, green, red and a spare byte, as the lanes'
/// pictures are), made again only when the lane shows another frame or plane.
class PlanePicture {
public:
    /// Brings the picture to the lane's frame shown; false (and an empty picture) when
    /// that frame is not at hand or has no such plane (a grey picture's Cb).
    bool update(const VideoLane& lane, int component);
    const cv::Mat& grey() const { return grey_; }
    const video::DecodedPlane& plane() const { return plane_; }
    /// Changes whenever grey() is made again.
    std::uint64_t version() const { return version_; }

private:
    std::uint64_t generation_ = 0;
    int frame_ = -1, component_ = -1;
    bool made_ = false;
    video::DecodedPlane plane_;
    cv::Mat grey_;
    std::uint64_t version_ = 0;
};

}  // namespace framepair
