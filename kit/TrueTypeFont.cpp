/*
 * Turns a font file into grey glyph bitmaps with FreeType and serves them for drawing and
 * measuring text. Loading first looks in a process-wide cache guarded by a mutex; on a miss it
 * renders the characters of the chosen range, packs their bitmaps into one atlas and stores a copy
 * of the result for later loads. Drawing hands the string to the renderer, while measuring decodes
 * it and walks the glyph metrics itself. Both need a successful load first, and a failed load
 * leaves the font without glyphs.
 */
#include "kit/TrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "kit/DataPath.h"
#include "kit/Graphics.h"
#include "kit/Renderer.h"

namespace kit {

namespace {

// Glyphs are stored at code minus firstCode, so the basic range 32 to 126 takes 95 entries and the
// full range 32 to 255 takes 224.
constexpr std::uint32_t firstCode = 32;
constexpr std::uint32_t lastBasicCode = 126;
constexpr std::uint32_t lastFullCode = 255;

/// One FreeType library for the process, released at exit.
class FreeTypeLibrary {
public:
    FreeTypeLibrary() { ok_ = FT_Init_FreeType(&library_) == 0; }
    ~FreeTypeLibrary() {
        if (ok_) FT_Done_FreeType(library_);
    }
    FT_Library get() const { return ok_ ? library_ : nullptr; }

private:
    FT_Library library_ = nullptr;
    bool ok_ = false;
};

FT_Library freeType() {
    // A local static is built on the first call, once even when threads race, so FreeType starts
    // only when a load misses the cache.
    static FreeTypeLibrary library;
    return library.get();
}

/// Copies FreeType's bitmap (grey or one bit per pixel) into 8-bit coverage.
std::vector<std::uint8_t> coverageOf(const FT_Bitmap& bitmap) {
    std::vector<std::uint8_t> out(static_cast<size_t>(bitmap.width) * bitmap.rows);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // Pitch is the byte distance between rows and can exceed the width because of padding, so
        // each row start is computed from it while the output is packed without gaps.
        const unsigned char* src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            std::uint8_t v;
            // One-bit bitmaps hold eight pixels per byte, leftmost in the highest bit: column 10
            // is in byte 1 under mask 0x80 >> 2 = 0x20.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (src[col / 8] & (0x80 >> (col % 8))) ? 255 : 0;
            else
                v = src[col];
            out[static_cast<size_t>(row) * bitmap.width + col] = v;
        }
    }
    return out;
}

/// Fonts rendered before in this process. Every panel loads the interface font at
/// the same sizes; rendering each glyph once per size instead of once per panel
/// keeps start-up short. A font file is known by its path, size and modification
/// time, so a file changed on disk is rendered again.
struct RenderedFont {
    std::vector<TrueTypeFont::Glyph> glyphs;
    std::vector<bool> present;
    cv::Mat atlas;
    float lineHeight = 0;
};

struct FontKey {
    std::string path;
    int pointSize, dpi;
    bool antiAliased, fullCharacterSet;
    long long fileSize, modifiedNanoseconds;
    // The tuple holds references to the fields, so it must not outlive the key. Every field takes
    // part in the ordering; a new setting that changes the rendering has to join it, or fonts
    // rendered differently would share one entry.
    auto tied() const {
        return std::tie(path, pointSize, dpi, antiAliased, fullCharacterSet, fileSize,
                        modifiedNanoseconds);
    }
    bool operator<(const FontKey& other) const { return tied() < other.tied(); }
};

std::mutex renderedFontsMutex;
std::map<FontKey, RenderedFont>& renderedFonts() {
    static std::map<FontKey, RenderedFont> fonts;
    return fonts;
}

/// The key of a font file as it is on disk now; nothing when it cannot be examined.
std::optional<FontKey> keyOf(const std::string& path, int pointSize, int dpi, bool antiAliased,
                             bool fullCharacterSet) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    const long long modified =
        static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
    return FontKey{path,        pointSize,        dpi,
                   antiAliased, fullCharacterSet, static_cast<long long>(status.st_size),
                   modified};
}

}  // namespace

std::vector<std::uint32_t> TrueTypeFont::decode(const std::string& s) {
    std::vector<std::uint32_t> codes;
    codes.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many continuation bytes follow: 0xC3 gives 1, 0xE2 gives 2. A
        // byte from 0x80 to 0xBF gives 0 and is therefore no valid start.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        bool valid = extra > 0 && c < 0xF8 && i + extra < s.size() + 0;
        std::uint32_t code = 0;
        if (valid) {
            // The mask keeps the payload bits of the lead byte, and each continuation byte adds
            // six. For 0xC3 0xA9 the mask is 0x1F, leaving 3, and (3 << 6) | 0x29 = 0xE9.
            code = c & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k) {
                if (i + k >= s.size()) {
                    valid = false;
                    break;
                }
                const auto cont = static_cast<unsigned char>(s[i + k]);
                if ((cont & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                code = (code << 6) | (cont & 0x3F);
            }
        }
        if (valid) {
            codes.push_back(code);
            i += extra + 1;
        } else {
            codes.push_back(c);  // plain ASCII or a stray byte taken as Latin-1
            ++i;
        }
    }
    return codes;
}

bool TrueTypeFont::load(const std::string& relativePath, int pointSize, bool antiAliased,
                        bool fullCharacterSet, bool /*makeContours*/, float /*simplifyAmount*/,
                        int dpi) {
    loaded_ = false;
    glyphs_.clear();
    present_.clear();
    atlas_.clear();
    pointSize_ = pointSize;

    const std::string path = dataPath(relativePath);
    const std::optional<FontKey> key = keyOf(path, pointSize, dpi, antiAliased, fullCharacterSet);
    if (key) {
        // Lookup and copying share one lock because the reference points into the map. A hit needs
        // neither FreeType nor packing, since the stored glyphs already carry their atlas
        // positions.
        std::lock_guard<std::mutex> lock(renderedFontsMutex);
        const auto found = renderedFonts().find(*key);
        if (found != renderedFonts().end()) {
            const RenderedFont& font = found->second;
            glyphs_ = font.glyphs;
            present_ = font.present;
            lineHeight_ = font.lineHeight;
            atlas_.setFromPixels(font.atlas.data, font.atlas.cols, font.atlas.rows,
                                 PixelFormat::grey);
            loaded_ = true;
            return true;
        }
    }

    FT_Library library = freeType();
    FT_Face face = nullptr;
    if (!library || pointSize <= 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        reportUnusableFile("cannot load font", path);
        return false;
    }
    // The point size is taken as the height of the font's cell (ascender to
    // descender), as desktop systems size fonts, rather than of its em square:
    // the same point sizes then give text about 14% smaller with this font.
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    request.width = 0;
    // FreeType takes this size in 1/64 point, and a width of 0 means the same as the height. At 12
    // points and 150 dpi the cell becomes 12 * 150 / 72 = 25 pixels high.
    request.height = pointSize * 64;
    request.horiResolution = static_cast<FT_UInt>(dpi);
    request.vertResolution = static_cast<FT_UInt>(dpi);
    if (FT_Request_Size(face, &request) != 0) {
        reportUnusableFile("cannot load font", path,
                           " at " + std::to_string(pointSize) + " points");
        FT_Done_Face(face);
        return false;
    }
    lineHeight_ = static_cast<float>(face->size->metrics.height) / 64.0f;

    const std::uint32_t lastCode = fullCharacterSet ? lastFullCode : lastBasicCode;
    const FT_Int32 flags =
        FT_LOAD_RENDER | (antiAliased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    glyphs_.resize(lastCode - firstCode + 1);
    present_.assign(glyphs_.size(), false);
    for (std::uint32_t code = firstCode; code <= lastCode; ++code) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // Index 0 is the font's missing-character glyph. Skipped codes keep an empty entry and a
        // false present_ flag, so the positions of later codes do not shift.
        if (index == 0 || FT_Load_Glyph(face, index, flags) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        Glyph& g = glyphs_[code - firstCode];
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.coverage = coverageOf(slot->bitmap);
        present_[code - firstCode] = true;
    }
    FT_Done_Face(face);

    // Pack the glyphs in rows into one coverage atlas, one pixel apart.
    const int atlasWidth = 512;
    int penX = 1, penY = 1, rowHeight = 0;
    for (Glyph& g : glyphs_) {
        // The extra 1 keeps a blank column at the right edge: at penX 500 a glyph 11 wide still
        // fits (512), one 12 wide starts a new row.
        if (penX + g.width + 1 > atlasWidth) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        g.atlasX = penX;
        g.atlasY = penY;
        penX += g.width + 1;
        rowHeight = std::max(rowHeight, g.rows);
    }
    const int atlasHeight = penY + rowHeight + 1;
    std::vector<std::uint8_t> atlasPixels(static_cast<size_t>(atlasWidth) * atlasHeight, 0);
    for (const Glyph& g : glyphs_) {
        for (int row = 0; row < g.rows; ++row)
            std::copy_n(
                g.coverage.begin() + static_cast<long>(row) * g.width, g.width,
                atlasPixels.begin() + static_cast<long>(g.atlasY + row) * atlasWidth + g.atlasX);
    }
    atlas_.setFromPixels(atlasPixels.data(), atlasWidth, atlasHeight, PixelFormat::grey);

    if (key) {
        std::lock_guard<std::mutex> lock(renderedFontsMutex);
        // The clone gives the cache pixels of its own, as copying a cv::Mat only shares them.
        renderedFonts()[*key] =
            RenderedFont{glyphs_, present_, atlas_.pixels().clone(), lineHeight_};
    }
    loaded_ = true;
    return true;
}

const TrueTypeFont::Glyph* TrueTypeFont::glyph(std::uint32_t code) const {
    // The lower bound is tested first because the unsigned subtraction would wrap. An unloaded
    // font has no entries, so every code gives nullptr.
    if (code < firstCode || code - firstCode >= glyphs_.size() || !present_[code - firstCode])
        return nullptr;
    return &glyphs_[code - firstCode];
}

void TrueTypeFont::drawString(const std::string& s, float x, float y) const {
    if (!loaded_ || s.empty()) return;
    renderer().text(*this, s, x, y, currentStyle().color);
}

Rectangle TrueTypeFont::getStringBoundingBox(const std::string& s, float x, float y) const {
    if (!loaded_) return Rectangle{};
    float penX = x;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (std::uint32_t code : decode(s)) {
        const Glyph* g = glyph(code);
        if (!g) continue;
        // A glyph without pixels, such as a space, moves the pen without widening the box. y grows
        // downwards, so top is subtracted: baseline 100 and top 20 give 80.
        if (g->width > 0 && g->rows > 0) {
            const float left = penX + static_cast<float>(g->left);
            const float top = y - static_cast<float>(g->top);
            if (!any) {
                minX = left;
                minY = top;
                maxX = left + static_cast<float>(g->width);
                maxY = top + static_cast<float>(g->rows);
                any = true;
            } else {
                minX = std::min(minX, left);
                minY = std::min(minY, top);
                maxX = std::max(maxX, left + static_cast<float>(g->width));
                maxY = std::max(maxY, top + static_cast<float>(g->rows));
            }
        }
        penX += g->advance;
    }
    if (!any) return Rectangle{};
    return Rectangle{minX, minY, maxX - minX, maxY - minY};
}

}  // namespace kit
