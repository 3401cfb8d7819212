#include "Clips.h"

#include <opencv2/imgproc.hpp>

// A barcode is a 4 x 4 grid of black and white blocks filling the picture: 12 bits of the
// index (most significant first, row by row) and 4 check bits, so that a black, white, grey
// or unrelated picture is rejected.

namespace testsupport {
namespace {

constexpr int kGrid = 4;
constexpr int kDataBits = 12;

int checkBits(int index) {
    int nibbleSum = (index & 0xF) + ((index >> 4) & 0xF) + ((index >> 8) & 0xF);
    return ~nibbleSum & 0xF;  // all-black (index 0, check 0) is never valid
}

int codeOf(int index) { return (index << 4) | checkBits(index); }

cv::Rect blockRect(int block, int width, int height) {
    int column = block % kGrid, row = block / kGrid;
    int left = column * width / kGrid, right = (column + 1) * width / kGrid;
    int top = row * height / kGrid, bottom = (row + 1) * height / kGrid;
    return {left, top, right - left, bottom - top};
}

cv::Mat toGrey(const cv::Mat& picture) {
    cv::Mat grey;
    if (picture.channels() == 3)
        cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    else if (picture.channels() == 4)
        cv::cvtColor(picture, grey, cv::COLOR_BGRA2GRAY);
    else
        grey = picture;
    return grey;
}

}  // namespace

cv::Mat makeBarcodePicture(int index, int width, int height) {
    cv::Mat picture(height, width, CV_8UC3, cv::Scalar::all(0));
    int code = codeOf(index & kMaxBarcodeIndex);
    for (int block = 0; block < kGrid * kGrid; ++block) {
        bool white = (code >> (kGrid * kGrid - 1 - block)) & 1;
        if (white) picture(blockRect(block, width, height)).setTo(cv::Scalar::all(255));
    }
    return picture;
}

int readBarcode(const cv::Mat& picture) {
    if (picture.empty() || picture.depth() != CV_8U || picture.cols < kGrid * 4 ||
        picture.rows < kGrid * 4)
        return -1;
    cv::Mat grey = toGrey(picture);
    int code = 0;
    for (int block = 0; block < kGrid * kGrid; ++block) {
        cv::Rect whole = blockRect(block, grey.cols, grey.rows);
        // The middle half of the block: away from edges blurred by compression or scaling.
        cv::Rect middle(whole.x + whole.width / 4, whole.y + whole.height / 4, whole.width / 2,
                        whole.height / 2);
        double level = cv::mean(grey(middle))[0];
        if (level > 64 && level < 192) return -1;  // neither black nor white
        code = (code << 1) | (level >= 192 ? 1 : 0);
    }
    int index = code >> 4;
    return (code & 0xF) == checkBits(index) ? index : -1;
}

}  // namespace testsupport
