// The values of the source pixels, written in their squares when zoomed far enough.
#include "app/views/PixelValues.h"

#include <algorithm>
#include <cmath>

#include "kit/Graphics.h"

namespace framepair {

namespace {

// Point sizes tried, largest first (the font is drawn at the kit's 150 dpi).
constexpr int kPointSizes[] = {14, 11, 9, 7, 6, 5, 4, 3};
constexpr float kMargin = 2;  // between the text and the square's edges

// Decides the text colour from the picture as drawn, weighting the channels in blue, green, red
// order. Full green gives about 150 and counts as light, full red about 76 and counts as dark.
// Positions outside the picture use its nearest edge pixel.
bool isDark(const cv::Mat& shown, int x, int y) {
    if (shown.empty()) return true;
    const uchar* pixel = shown.ptr(std::clamp(y, 0, shown.rows - 1)) +
                         static_cast<size_t>(std::clamp(x, 0, shown.cols - 1)) * shown.elemSize();
    const double light =
        shown.channels() >= 3 ? 0.114 * pixel[0] + 0.587 * pixel[1] + 0.299 * pixel[2] : pixel[0];
    return light < 128;
}

}  // namespace

// The shorter side of one source pixel on screen. A rectangle 800 wide showing 0.01 of 1920
// columns holds 19.2 of them, each about 41.7 across. Zero stands for nothing to show and also
// guards the divisions.
float squareSize(const kit::Rectangle& rect, const PictureRegion& region, int columns, int rows) {
    if (columns <= 0 || rows <= 0 || region.width <= 0 || region.height <= 0) return 0;
    const double across = rect.width / (region.width * columns);
    const double down = rect.height / (region.height * rows);
    return static_cast<float>(std::min(across, down));
}

// Finds the largest size whose widest line and stacked lines fit the square. Fonts are loaded when
// first tried and stay in `fonts_`, which owns the returned pointer. A font that fails to load
// ends the search and stays cached, so it isn't loaded again on the next draw.
const kit::TrueTypeFont* PixelValues::fontFor(float square, int lines,
                                              const std::string& widestLine) {
    for (int size : kPointSizes) {
        std::unique_ptr<kit::TrueTypeFont>& font = fonts_[size];
        if (!font) {
            font = std::make_unique<kit::TrueTypeFont>();
            font->load("GUI/DejaVuSans-Bold.ttf", size, true, false);
        }
        if (!font->isLoaded()) return nullptr;
        const float width = font->getStringBoundingBox(widestLine, 0, 0).width;
        const float height = std::ceil(font->lineHeight()) * static_cast<float>(lines);
        // A square of 40 allows text 36 wide and 38 high: the margin is taken on both sides but
        // only once in height.
        if (width <= square - 2 * kMargin && height <= square - kMargin) return font.get();
    }
    return nullptr;
}

void PixelValues::draw(const ValueSquares& squares) {
    const kit::Rectangle& rect = squares.rect;
    const PictureRegion& region = squares.region;
    const float square = squareSize(rect, region, squares.columns, squares.rows);
    if (square < kValuesFromPixels || !squares.values) return;
    // Measured on the widest possible text rather than each square's own, so one size serves the
    // whole picture.
    const kit::TrueTypeFont* font =
        fontFor(square, squares.lines, "Cb " + std::to_string(squares.widest));
    if (!font) return;
    const float lineHeight = std::ceil(font->lineHeight());

    // The squares in view, each written at the middle of its part in view (a square may be
    // larger than the place) when the text fits there.
    const double across = rect.width / (region.width * squares.columns);
    const double down = rect.height / (region.height * squares.rows);
    // Columns are also limited to the span from `fromX` to `toX`, while rows are limited by the
    // rectangle alone.
    const double placeLeft = std::max<double>(rect.x, squares.fromX);
    const double placeRight = std::min<double>(rect.x + rect.width, squares.toX);
    const double placeTop = rect.y, placeBottom = rect.y + rect.height;
    const float textWidth =
        font->getStringBoundingBox("Cb " + std::to_string(squares.widest), 0, 0).width;
    // The range may take in a square that only touches the edge. With x 0.25, width 0.125 and 64
    // columns it runs from 16 to 24, and column 24 starts right at the edge, so the width test
    // below drops it.
    const int firstColumn = std::max(0, static_cast<int>(std::floor(region.x * squares.columns)));
    const int lastColumn =
        std::min(squares.columns - 1,
                 static_cast<int>(std::ceil((region.x + region.width) * squares.columns)));
    const int firstRow = std::max(0, static_cast<int>(std::floor(region.y * squares.rows)));
    const int lastRow = std::min(
        squares.rows - 1, static_cast<int>(std::ceil((region.y + region.height) * squares.rows)));
    // No return may come between here and the matching pops, or the style and attributes would
    // stay pushed.
    kit::pushStyle();
    kit::pushAttributes();
    kit::enableAlphaBlending();
    for (int row = firstRow; row <= lastRow; ++row) {
        // May lie above the rectangle when the region starts inside a source row, so the part in
        // view is cut out next.
        const double top = rect.y + (row - region.y * squares.rows) * down;
        const double shownTop = std::max(top, placeTop),
                     shownBottom = std::min(top + down, placeBottom);
        const double needed = lineHeight * squares.lines;
        if (shownBottom - shownTop < needed) continue;
        const double middleY = (shownTop + shownBottom) / 2;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const double left = rect.x + (column - region.x * squares.columns) * across;
            const double shownLeft = std::max(left, placeLeft);
            const double shownRight = std::min(left + across, placeRight);
            // Tested before the values are asked for, so they are fetched only for squares with
            // room for the text.
            if (shownRight - shownLeft < textWidth + 2 * kMargin) continue;
            const double middleX = (shownLeft + shownRight) / 2;
            const std::vector<std::string> lines = squares.values(column, row);
            if (lines.empty()) continue;
            // `shown` is indexed from the rectangle's corner, so the screen position is made
            // relative to it. Without a picture the text is black.
            const bool dark =
                squares.shown && isDark(*squares.shown, static_cast<int>(middleX - rect.x),
                                        static_cast<int>(middleY - rect.y));
            kit::setColor(dark ? kit::Color(255, 255, 255, 255) : kit::Color(0, 0, 0, 255));
            // Centres the block of lines on the middle and sets the first baseline 0.8 of a line
            // below its top. With a line height of 10, two lines and a middle of 100, the
            // baselines are 98 and 108.
            float baseline = static_cast<float>(middleY) -
                             lineHeight * static_cast<float>(lines.size()) / 2 + lineHeight * 0.8f;
            for (const std::string& line : lines) {
                const float width = font->getStringBoundingBox(line, 0, 0).width;
                font->drawString(line, static_cast<float>(middleX) - width / 2, baseline);
                baseline += lineHeight;
            }
        }
    }
    kit::popAttributes();
    kit::popStyle();
}

}  // namespace framepair
