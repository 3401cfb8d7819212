#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Image.h"
#include "Rectangle.h"

namespace kit {

/// A TrueType font rasterised with FreeType into memory at one size.
/// A font that is not loaded measures every string as empty and draws nothing.
class TrueTypeFont {
public:
    /// One rasterised character: an 8-bit coverage bitmap and its metrics.
    struct Glyph {
        int width = 0, rows = 0;  ///< bitmap size in pixels
        int left = 0, top = 0;    ///< bitmap offset from the pen position (top: above the baseline)
        float advance = 0;        ///< pen movement in pixels
        std::vector<std::uint8_t> coverage;  ///< width × rows bytes
        int atlasX = 0, atlasY = 0;          ///< position in atlas()
    };

    TrueTypeFont() = default;
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    /// Loads the font file (relative to the data folder) at a point size and
    /// resolution. Prints one line and returns false when the file cannot be used.
    bool load(const std::string& relativePath, int pointSize, bool antiAliased = true,
              bool fullCharacterSet = true, bool makeContours = false, float simplifyAmount = 0.0f,
              int dpi = 150);

    bool isLoaded() const { return loaded_; }
    int getSize() const { return pointSize_; }

    /// Draws s with its left end at x and its baseline at y, in the current colour.
    void drawString(const std::string& s, float x, float y) const;

    /// The box the drawn pixels of s cover when drawn at (x, y); empty (all zero)
    /// for an unloaded font or a string without visible characters.
    Rectangle getStringBoundingBox(const std::string& s, float x, float y) const;

    /// The glyph of a character code, or nullptr when the font has none.
    const Glyph* glyph(std::uint32_t code) const;
    /// All glyphs packed into one grey image (the renderer makes its texture).
    const Image& atlas() const { return atlas_; }
    float lineHeight() const { return lineHeight_; }

    /// Character codes of a UTF-8 string (invalid bytes are taken as Latin-1).
    static std::vector<std::uint32_t> decode(const std::string& s);

private:
    bool loaded_ = false;
    int pointSize_ = 0;
    float lineHeight_ = 0;
    std::vector<Glyph> glyphs_;  ///< indexed by code - firstCode
    std::vector<bool> present_;
    Image atlas_;
};

}  // namespace kit
