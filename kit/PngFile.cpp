#include "kit/PngFile.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <new>

namespace kit {
namespace {

constexpr png_uint_32 kMaxSide = 16384;

/// Where the encoder's bytes go; a failed allocation is remembered (an exception must
/// not pass through libpng).
struct Output {
    std::vector<unsigned char>& bytes;
    bool failed = false;
};

void append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<Output*>(png_get_io_ptr(png));
    if (out->failed) return;
    try {
        out->bytes.insert(out->bytes.end(), data, data + size);
    } catch (const std::bad_alloc&) {
        out->failed = true;
    }
}

void flush(png_structp) {}

[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

/// libpng's colour type for a picture of ours; -1 for a kind it is not given.
int colourTypeOf(const cv::Mat& picture) {
    if (picture.empty() || picture.dims != 2 || picture.depth() != CV_8U) return -1;
    switch (picture.channels()) {
        case 1: return PNG_COLOR_TYPE_GRAY;
        case 3: return PNG_COLOR_TYPE_RGB;
        case 4: return PNG_COLOR_TYPE_RGBA;
        default: return -1;
    }
}

// Only trivially destructible locals here: an error inside libpng returns by longjmp.
bool encodeRows(const cv::Mat& picture, int colourType, Output& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.cols),
                 static_cast<png_uint_32>(picture.rows), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Saved while the user waits: the fastest compression that still packs video frames
    // well (a 1080p frame in about 50 ms).
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    if (colourType != PNG_COLOR_TYPE_GRAY) png_set_bgr(png);  // our pictures are BGR(A)
    for (int y = 0; y < picture.rows; ++y) png_write_row(png, picture.ptr(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool encodePng(const cv::Mat& picture, std::vector<unsigned char>& bytes) {
    bytes.clear();
    const int colourType = colourTypeOf(picture);
    if (colourType < 0) return false;
    Output out{bytes};
    if (!encodeRows(picture, colourType, out) || out.failed) {
        bytes.clear();
        return false;
    }
    return true;
}

bool writePng(const std::string& path, const cv::Mat& picture) {
    std::vector<unsigned char> bytes;
    if (!encodePng(picture, bytes)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

cv::Mat readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Frees libpng's state on every way out, whether or not the read finished.
    const std::unique_ptr<png_image, void (*)(png_image*)> reading(&image, png_image_free);
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide)
        return {};
    const bool colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    int type = CV_8UC1;
    image.format = PNG_FORMAT_GRAY;
    if (alpha) {
        type = CV_8UC4;
        image.format = PNG_FORMAT_BGRA;
    } else if (colour) {
        type = CV_8UC3;
        image.format = PNG_FORMAT_BGR;
    }
    cv::Mat picture(static_cast<int>(image.height), static_cast<int>(image.width), type);
    if (!png_image_finish_read(&image, nullptr, picture.data,
                               static_cast<png_int_32>(picture.step[0]), nullptr))
        return {};
    return picture;
}

}  // namespace kit
