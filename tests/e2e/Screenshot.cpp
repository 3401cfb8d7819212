#include "Screenshot.h"

#include <cstdlib>
#include <vector>

#include "Clips.h"

namespace e2e {

namespace {

const cv::Vec3b background(50, 50, 50);

bool near(cv::Vec3b a, cv::Vec3b b, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    return true;
}

bool isBackground(cv::Vec3b p) { return near(p, background, 20); }

/// A stretch of one flat colour along a row or a column.
struct Run {
    int start = 0, end = 0;  ///< end is one past the last pixel
};

/// The flat, non-background stretches of at least `minimum` pixels among
/// `count` pixels read by `pixel(i)`.
template <typename PixelAt>
std::vector<Run> flatRuns(int first, int count, int minimum, PixelAt pixel) {
    std::vector<Run> runs;
    int i = first;
    const int stop = first + count;
    while (i < stop) {
        const cv::Vec3b colour = pixel(i);
        int j = i + 1;
        while (j < stop && !isBackground(colour) && near(pixel(j), colour, 4)) ++j;
        if (!isBackground(colour) && j - i >= minimum) runs.push_back({i, j});
        i = j;
    }
    return runs;
}

}  // namespace

cv::Mat Screenshot::region(cv::Rect windowRect) const {
    const cv::Rect onScreen = (windowRect + origin_) & cv::Rect(cv::Point(), screen_.size());
    return screen_(onScreen);
}

cv::Vec3b Screenshot::at(int x, int y) const {
    const cv::Point p(x + origin_.x, y + origin_.y);
    if (!cv::Rect(cv::Point(), screen_.size()).contains(p)) return {0, 0, 0};
    return screen_.at<cv::Vec3b>(p);
}

double Screenshot::shareNear(cv::Rect windowRect, cv::Vec3b bgr, int tolerance) const {
    const cv::Mat pixels = region(windowRect);
    if (pixels.empty()) return 0;
    int matching = 0;
    for (int y = 0; y < pixels.rows; ++y)
        for (int x = 0; x < pixels.cols; ++x)
            if (near(pixels.at<cv::Vec3b>(y, x), bgr, tolerance)) ++matching;
    return static_cast<double>(matching) / pixels.total();
}

int Screenshot::barcodeIn(cv::Rect windowRect) const {
    return testsupport::readBarcode(region(windowRect));
}

bool findControls(const Screenshot& shot, float videoHeight, ControlPlaces& places) {
    const int h = static_cast<int>(videoHeight);

    // The time slider is the first flat bar (16 rows) down the middle column of
    // the main panel; the main play toggle sits at its left, top-aligned with it.
    const std::vector<Run> bars = flatRuns(h + 125, 75, 12, [&](int y) { return shot.at(600, y); });
    if (bars.empty()) return false;
    places.timeSliderY = (bars.front().start + bars.front().end) / 2;
    const int toggleMiddle = bars.front().start + 9;
    const std::vector<Run> triangle =
        flatRuns(10, 30, 1, [&](int x) { return shot.at(x, toggleMiddle); });
    if (triangle.empty()) return false;
    places.mainPlay = {(triangle.front().start + triangle.back().end - 1) / 2, toggleMiddle};

    // The VIDEO 1 slider: the first flat bar down the middle of video 1's panel.
    const std::vector<Run> video1Bars =
        flatRuns(h + 75, 50, 12, [&](int y) { return shot.at(300, y); });
    if (video1Bars.empty()) return false;
    places.video1SliderY = (video1Bars.front().start + video1Bars.front().end) / 2;

    // The two buttons: the first row of the button panel crossed by two flat
    // boxes at least 100 pixels wide.
    for (int y = h + 200; y < h + 235; ++y) {
        const std::vector<Run> boxes =
            flatRuns(500, 500, 100, [&](int x) { return shot.at(x, y); });
        if (boxes.size() < 2) continue;
        auto centre = [&](const Run& box) {
            const cv::Vec3b colour = shot.at(box.start + 2, y);
            int bottom = y;
            while (bottom < y + 40 && near(shot.at(box.start + 2, bottom), colour, 4)) ++bottom;
            return cv::Point((box.start + box.end - 1) / 2, (y + bottom - 1) / 2);
        };
        places.about = centre(boxes[0]);
        places.exportFrame = centre(boxes[1]);
        return true;
    }
    return false;
}

}  // namespace e2e
