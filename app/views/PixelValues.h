#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "app/views/Zoom.h"
#include "kit/Rectangle.h"
#include "kit/TrueTypeFont.h"

namespace framepair {

/// Source pixels drawn at least this many screen pixels wide (and high) get their values
/// written in their squares.
constexpr float kValuesFromPixels = 32;

/// One picture drawn with its source pixels as squares, and what to write in them.
struct ValueSquares {
    kit::Rectangle rect;             ///< where the picture is drawn
    PictureRegion region;            ///< the part of it in view (the zoom's)
    int columns = 0, rows = 0;       ///< the source grid: the picture's (or its plane's) own size
    float fromX = 0, toX = 0;        ///< the screen columns it owns (a wipe's half)
    const cv::Mat* shown = nullptr;  ///< what is drawn in rect: each square's text is black
                                     ///< or white as its pixel there is light or dark
    int lines = 3;                   ///< the most lines a square says
    int widest = 255;                ///< the largest value, for the room the text needs
    /// The lines of source pixel (x, y), as "Cb 128"; none when it has no values at hand.
    std::function<std::vector<std::string>(int x, int y)> values;
};

/// The size of a source pixel of this picture on screen (the smaller of its sides).
float squareSize(const kit::Rectangle& rect, const PictureRegion& region, int columns, int rows);

/// Writes each visible square's values in it: only the squares in view are written, so
/// the cost is bounded by the place, not by the picture.
class PixelValues {
public:
    void draw(const ValueSquares& squares);

private:
    /// The largest font whose lines fit a square of this size; nullptr when none does.
    const kit::TrueTypeFont* fontFor(float square, int lines, const std::string& widestLine);

    std::map<int, std::unique_ptr<kit::TrueTypeFont>> fonts_;  ///< by point size
};

}  // namespace framepair
