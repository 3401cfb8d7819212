#pragma once

#include <opencv2/core.hpp>

namespace e2e {

/// A screen grab seen in window coordinates: pixel (0, 0) is the window's top-left
/// drawing pixel wherever the window lies on the screen.
class Screenshot {
public:
    Screenshot() = default;
    Screenshot(cv::Mat screen, cv::Point windowOrigin) : screen_(screen), origin_(windowOrigin) {}

    bool empty() const { return screen_.empty(); }
    /// The pixels (BGR) of a window rectangle, cut to what is on the screen.
    cv::Mat region(cv::Rect windowRect) const;
    /// One pixel (BGR) of the window; black when off the screen.
    cv::Vec3b at(int x, int y) const;

    /// The share of a region's pixels whose channels are all within `tolerance` of `bgr`.
    double shareNear(cv::Rect windowRect, cv::Vec3b bgr, int tolerance) const;

    /// The frame index the barcode in a window rectangle shows, -1 when none.
    int barcodeIn(cv::Rect windowRect) const;

private:
    cv::Mat screen_;
    cv::Point origin_;
};

/// Where the controls of the player are, found in a screenshot of it.
struct ControlPlaces {
    cv::Point mainPlay;     ///< centre of the main play toggle
    cv::Point about;        ///< centre of the "ABOUT" toggle
    cv::Point exportFrame;  ///< centre of the "EXPORT FRAME" button
    int timeSliderY = 0;    ///< the middle row of the time slider's bar
    int video1SliderY = 0;  ///< the middle row of the VIDEO 1 slider's bar
};

/// Finds the controls below videos of the given on-screen height; false when a
/// control cannot be found (then the screen is not what the tests expect).
bool findControls(const Screenshot& shot, float videoHeight, ControlPlaces& places);

}  // namespace e2e
