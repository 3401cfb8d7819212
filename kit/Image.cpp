/*
 * Holds 8-bit pixels, their format and a generation number that is renewed with each change, so a
 * renderer can tell when what it cached is stale. Pixels come from a file, by copy from raw memory
 * or by swapping buffers with the caller, and unusable input to any of these empties the image.
 * Drawing passes the image itself to the renderer with the current colour as tint.
 */
#include "kit/Image.h"

#include <atomic>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "kit/DataPath.h"
#include "kit/Graphics.h"
#include "kit/PngFile.h"
#include "kit/Renderer.h"

namespace kit {

namespace {

// One counter for all images: a generation names one state of one image's pixels.
std::uint64_t nextGeneration() {
    // Starts at 1 because a new, empty image has generation 0; atomic, so images changed on
    // different threads still get different numbers.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

int channelsOf(PixelFormat format) {
    switch (format) {
        case PixelFormat::grey: return 1;
        case PixelFormat::rgb:
        case PixelFormat::bgr: return 3;
        case PixelFormat::rgba:
        case PixelFormat::bgra:
        case PixelFormat::bgrx: return 4;
    }
    return 3;
}

}  // namespace

// Copying a cv::Mat shares its pixels, so clone() is needed to keep later writes to one image out
// of the other. rendererCache is not copied: the new image starts without one.
Image::Image(const Image& other)
    : pixels_(other.pixels_.clone()), format_(other.format_), generation_(nextGeneration()) {}

Image& Image::operator=(const Image& other) {
    if (this != &other) {
        pixels_ = other.pixels_.clone();
        format_ = other.format_;
        generation_ = nextGeneration();
    }
    return *this;
}

bool Image::load(const std::string& relativePath) {
    const std::string path = dataPath(relativePath);
    const cv::Mat loaded = readPng(path);
    if (loaded.empty()) {
        reportUnusableFile("cannot load image", path);
        clear();
        return false;
    }
    format_ = loaded.channels() == 1   ? PixelFormat::grey
              : loaded.channels() == 3 ? PixelFormat::bgr
                                       : PixelFormat::bgra;
    pixels_ = loaded;
    generation_ = nextGeneration();
    return true;
}

void Image::setFromPixels(const std::uint8_t* pixels, int width, int height, PixelFormat format) {
    if (!pixels || width <= 0 || height <= 0) {
        clear();
        return;
    }
    const int type = CV_8UC(channelsOf(format));
    // A kept buffer is overwritten in place, so a cv::Mat copied from pixels() without clone()
    // sees the new picture.
    if (pixels_.cols != width || pixels_.rows != height || pixels_.type() != type)
        pixels_.create(height, width, type);  // reallocates only when the shape changes
    std::memcpy(pixels_.data, pixels, static_cast<size_t>(width) * height * channelsOf(format));
    format_ = format;
    generation_ = nextGeneration();
}

void Image::adoptPixels(cv::Mat& pixels, PixelFormat format) {
    // Rows must be continuous because setFromPixels may later fill this same buffer with a single
    // memcpy.
    if (pixels.empty() || !pixels.isContinuous() || pixels.depth() != CV_8U ||
        pixels.channels() != channelsOf(format)) {
        clear();
        return;
    }
    cv::swap(pixels_, pixels);
    format_ = format;
    generation_ = nextGeneration();
}

bool Image::resize(int width, int height) {
    if (pixels_.empty() || width <= 0 || height <= 0) return false;
    if (width == pixels_.cols && height == pixels_.rows) return true;
    cv::Mat resized;
    // Area averaging is used only when both sides shrink: 200 x 100 to 100 x 50 averages, while
    // 200 x 100 to 100 x 100 interpolates linearly.
    const bool shrinking = width < pixels_.cols && height < pixels_.rows;
    cv::resize(pixels_, resized, cv::Size(width, height), 0, 0,
               shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    pixels_ = resized;
    generation_ = nextGeneration();
    return true;
}

void Image::clear() {
    pixels_.release();
    generation_ = nextGeneration();
}

void Image::draw(float x, float y, float width, float height) const {
    if (pixels_.empty()) return;
    renderer().image(*this, Rectangle{x, y, width, height}, currentStyle().color);
}

void Image::draw(float x, float y, float /*z*/, float width, float height) const {
    draw(x, y, width, height);
}

}  // namespace kit
