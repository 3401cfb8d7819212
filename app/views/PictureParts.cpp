/*
 * Resamples part of a frame to a given size and combines two frames into a wipe or a difference
 * picture. Regions are fractions of the frame, so they are turned into source pixels here, and the
 * resampling method depends on whether the part is shrunk, enlarged or wanted sharp. The wipe and
 * the difference first bring the second frame to the first one's size. Results go into the
 * caller's matrix, which is released where there is nothing to show.
 */
#include "app/views/PictureParts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "kit/Graphics.h"

namespace framepair {

int sourcePixelUnder(int i, int outSize, double start, double extent, int sourceSize) {
    const double at = (start + (i + 0.5) / outSize * extent) * sourceSize;
    return std::clamp(static_cast<int>(std::floor(at)), 0, sourceSize - 1);
}

namespace {

// Each output pixel takes the source pixel under its centre.
void sharpRegion(const cv::Mat& frame, const PictureRegion& region, cv::Size size, cv::Mat& out) {
    out.create(size, frame.type());
    // The column mapping is the same in every row, so it is worked out once.
    std::vector<int> columns(static_cast<size_t>(size.width));
    for (int i = 0; i < size.width; ++i)
        columns[static_cast<size_t>(i)] =
            sourcePixelUnder(i, size.width, region.x, region.width, frame.cols);
    const size_t pixelBytes = frame.elemSize();
    for (int row = 0; row < size.height; ++row) {
        const uchar* from =
            frame.ptr(sourcePixelUnder(row, size.height, region.y, region.height, frame.rows));
        uchar* to = out.ptr(row);
        if (pixelBytes == 4) {  // the player's layout: one 32-bit copy a pixel
            const auto* source = reinterpret_cast<const std::uint32_t*>(from);
            auto* target = reinterpret_cast<std::uint32_t*>(to);
            for (size_t i = 0; i < columns.size(); ++i) target[i] = source[columns[i]];
            continue;
        }
        for (int column : columns) {
            std::memcpy(to, from + static_cast<size_t>(column) * pixelBytes, pixelBytes);
            to += pixelBytes;
        }
    }
}

}  // namespace

void regionPicture(const cv::Mat& frame, const PictureRegion& region, cv::Size size, bool sharp,
                   cv::Mat& out) {
    if (frame.empty() || size.width <= 0 || size.height <= 0) {
        out.release();
        return;
    }
    if (sharp) return sharpRegion(frame, region, size, out);
    const double left = region.x * frame.cols, top = region.y * frame.rows;
    const double across = region.width * frame.cols, down = region.height * frame.rows;
    // Averaging is used only when neither direction is enlarged; a part stretched in just one
    // direction is interpolated instead. Equal size counts as shrunk.
    if (across >= size.width && down >= size.height) {
        // Shrunk: every output pixel averages the source pixels it covers. The part is
        // cut on whole pixels; the error is less than one output pixel.
        const int x0 = std::clamp(static_cast<int>(std::floor(left)), 0, frame.cols - 1);
        const int y0 = std::clamp(static_cast<int>(std::floor(top)), 0, frame.rows - 1);
        // The lower bound of x0 + 1 keeps the cut at least one pixel wide, as cv::resize refuses
        // an empty one. A left of 10.3 and a width of 20 cut columns 10 to 30.
        const int x1 = std::clamp(static_cast<int>(std::ceil(left + across)), x0 + 1, frame.cols);
        const int y1 = std::clamp(static_cast<int>(std::ceil(top + down)), y0 + 1, frame.rows);
        cv::resize(frame(cv::Range(y0, y1), cv::Range(x0, x1)), out, size, 0, 0, cv::INTER_AREA);
        return;
    }
    // Enlarged: interpolated between the source pixels' centres, placed exactly.
    const double scaleX = across / size.width, scaleY = down / size.height;
    // Maps output indices to source indices, which is why the inverse-map flag is passed. Indices
    // name pixel centres, hence half a step added and half a pixel taken off: with left 10 and
    // scale 0.5, outputs 0 and 1 read at 9.75 and 10.25. Positions beyond the frame repeat its
    // edge pixels.
    const cv::Matx23d toSource(scaleX, 0, left + 0.5 * scaleX - 0.5,  //
                               0, scaleY, top + 0.5 * scaleY - 0.5);
    cv::warpAffine(frame, out, toSource, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
}

// The result refers to either `second` or `scratch`, so both must outlive its use. An empty
// picture on either side returns `second` unscaled.
const cv::Mat& atSizeOf(const cv::Mat& first, const cv::Mat& second, cv::Mat& scratch) {
    if (second.size() == first.size() || second.empty() || first.empty()) return second;
    cv::resize(second, scratch, first.size(), 0, 0, cv::INTER_AREA);
    return scratch;
}

void wipePicture(const cv::Mat& first, const cv::Mat& second, int divider, cv::Mat& out) {
    cv::Mat scaled;
    const cv::Mat& right = atSizeOf(first, second, scaled);
    // Without a matching second picture the first is shown whole.
    if (right.empty() || right.type() != first.type()) {
        first.copyTo(out);
        return;
    }
    // Each part copied once: the wipe is drawn each frame a video moves.
    out.create(first.size(), first.type());
    // At 0 the whole picture is the second, at the full width the first; the empty side is then
    // skipped.
    const int column = std::clamp(divider, 0, first.cols);
    if (column > 0) first.colRange(0, column).copyTo(out.colRange(0, column));
    if (column < first.cols)
        right.colRange(column, first.cols).copyTo(out.colRange(column, first.cols));
}

void differencePicture(const cv::Mat& first, const cv::Mat& second, int gain, cv::Mat& out) {
    cv::Mat scaled;
    const cv::Mat& other = atSizeOf(first, second, scaled);
    // Pixels can only be subtracted between pictures of one type.
    if (first.empty() || other.empty() || other.type() != first.type()) {
        out.release();
        return;
    }
    kit::differencePixels(first, other, gain, out);
}

}  // namespace framepair
