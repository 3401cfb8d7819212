#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <opencv2/core/mat.hpp>

namespace kit {

/// How the bytes handed to Image::setFromPixels are laid out. bgrx is bgr with a
/// fourth byte that means nothing: an opaque picture in the layout graphics
/// drivers take as it is.
enum class PixelFormat { grey, rgb, bgr, rgba, bgra, bgrx };

/// Whether the pixels carry transparency (an alpha channel) that drawing must respect.
inline bool hasAlpha(PixelFormat format) {
    return format == PixelFormat::rgba || format == PixelFormat::bgra;
}

/// Whatever a renderer keeps for an image or a font (a texture, say). The
/// owner deletes it with itself, so the renderer's resources never outlive it.
struct RendererCache {
    virtual ~RendererCache() = default;
};

/// A picture in memory. Pixels are kept as they were given (channel order
/// included) and the renderer turns them into a texture when it first draws them.
class Image {
public:
    Image() = default;
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&&) noexcept = default;
    Image& operator=(Image&&) noexcept = default;
    ~Image() = default;

    /// Loads a picture file (PNG and the other formats OpenCV reads, alpha kept)
    /// from the data folder. On failure prints one line naming the file, leaves
    /// the image empty and returns false.
    bool load(const std::string& relativePath);

    /// Copies width × height pixels of the given format, rows contiguous. The
    /// buffer is reused when the size and format stay the same.
    void setFromPixels(const std::uint8_t* pixels, int width, int height, PixelFormat format);

    /// Takes over continuous `pixels` of the given format without copying them; `pixels`
    /// is left with the image's old buffer, for the caller to write the next picture into.
    void adoptPixels(cv::Mat& pixels, PixelFormat format);

    /// Resamples the pixels to the new size; an empty image or a size of zero or
    /// less leaves the image as it is and returns false.
    bool resize(int width, int height);

    void clear();

    /// Draws the whole picture scaled to the rectangle, tinted by the current colour.
    void draw(float x, float y, float width, float height) const;
    void draw(float x, float y, float z, float width, float height) const;

    bool isAllocated() const { return !pixels_.empty(); }
    float getWidth() const { return static_cast<float>(pixels_.cols); }
    float getHeight() const { return static_cast<float>(pixels_.rows); }
    PixelFormat format() const { return format_; }
    /// The pixels as stored: rows × cols, 1, 3 or 4 channels of 8 bits.
    const cv::Mat& pixels() const { return pixels_; }
    /// A new value at each change of the pixels, never the same for two images (0 for a
    /// new, empty one), so a renderer knows when to upload again or to reuse what it made.
    std::uint64_t generation() const { return generation_; }

    /// Renderer data for this image (its texture); owned by the image.
    mutable std::unique_ptr<RendererCache> rendererCache;

private:
    cv::Mat pixels_;
    PixelFormat format_ = PixelFormat::rgba;
    std::uint64_t generation_ = 0;
};

}  // namespace kit
