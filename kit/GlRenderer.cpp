#include "kit/GlRenderer.h"

#include <GL/glew.h>

#include <opencv2/core.hpp>

#include <cstdlib>
#include <string>
#include <utility>

#include "kit/Graphics.h"
#include "kit/Image.h"
#include "kit/TrueTypeFont.h"

namespace kit {

namespace {

/// Textures may outlive the context (an image deleted after the window closed);
/// then there is nothing left to delete.
bool contextAlive = false;

struct Texture : RendererCache {
    GLuint id = 0;
    int width = 0, height = 0;
    GLenum format = 0;
    std::uint64_t generation = 0;
    ~Texture() override {
        if (contextAlive && id) glDeleteTextures(1, &id);
    }
};

GLenum glFormatOf(PixelFormat format, bool coverage) {
    switch (format) {
        case PixelFormat::grey: return coverage ? GL_ALPHA : GL_LUMINANCE;
        case PixelFormat::rgb: return GL_RGB;
        case PixelFormat::bgr: return GL_BGR;
        case PixelFormat::rgba: return GL_RGBA;
        case PixelFormat::bgra:
        case PixelFormat::bgrx: return GL_BGRA;
    }
    return GL_RGB;
}

/// Binds the image's texture, uploading its pixels first if they changed. A
/// changed size or format makes a new texture; otherwise it is updated in place.
/// coverage: grey pixels are alpha (glyphs), not luminance. Returns the texture's name.
GLuint bindTexture(const Image& img, bool coverage) {
    auto* texture = dynamic_cast<Texture*>(img.rendererCache.get());
    if (!texture) {
        img.rendererCache = std::make_unique<Texture>();
        texture = static_cast<Texture*>(img.rendererCache.get());
    }
    const cv::Mat& pixels = img.pixels();
    const GLenum format = glFormatOf(img.format(), coverage);
    if (!texture->id) glGenTextures(1, &texture->id);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    if (texture->generation == img.generation() && texture->width == pixels.cols)
        return texture->id;

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // any row width
    const bool sameShape = texture->width == pixels.cols && texture->height == pixels.rows &&
                           texture->format == format;
    if (sameShape) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels.cols, pixels.rows, format, GL_UNSIGNED_BYTE,
                        pixels.data);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, coverage ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Four-byte pixels go to a texture of unspecified layout (GL_RGBA, not GL_RGBA8): the
        // driver then keeps them in the order given and an update is a plain copy.
        const GLint internal = coverage ? GL_ALPHA : (pixels.channels() == 4 ? GL_RGBA : GL_RGB);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, pixels.cols, pixels.rows, 0, format,
                     GL_UNSIGNED_BYTE, pixels.data);
        texture->width = pixels.cols;
        texture->height = pixels.rows;
        texture->format = format;
    }
    texture->generation = img.generation();
    return texture->id;
}

/// A fragment program that only copies the texture's texels: what fixed-function texturing
/// does with GL_REPLACE, pixel for pixel, but a software renderer recognises a plain copy
/// and draws a video frame in less than half the processor time. An assembly program: it
/// is ready in about 2 ms, where compiling the same in GLSL takes a software renderer
/// 25-30 ms before the first picture. 0 when the driver has no fragment programs
/// (fixed-function texturing is then used).
GLuint makeFragmentProgram(const std::string& source) {
    if (!GLEW_ARB_fragment_program) return 0;
    GLuint program = 0;
    glGenProgramsARB(1, &program);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
    glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                       static_cast<GLsizei>(source.size()), source.data());
    GLint errorPosition = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    if (errorPosition == -1) return program;
    glDeleteProgramsARB(1, &program);
    return 0;
}

GLuint makeTextureCopyProgram() {
    return makeFragmentProgram(
        "!!ARBfp1.0\n"
        "TEX result.color, fragment.texcoord[0], texture[0], 2D;\n"
        "END\n");
}

/// The difference view's picture in one pass: |a - b| per channel times the gain
/// (program.local[0], 0 for alpha), clamped to 1, opaque. Texels are exact multiples of
/// 1/255 and the result is rounded to the nearest 1/255, so every pixel is the one the
/// processor computes in integers.
GLuint makeDifferenceProgram() {
    return makeFragmentProgram(
        "!!ARBfp1.0\n"
        "PARAM gain = program.local[0];\n"
        "PARAM opaque = {0, 0, 0, 1};\n"
        "TEMP a, b;\n"
        "TEX a, fragment.texcoord[0], texture[0], 2D;\n"
        "TEX b, fragment.texcoord[0], texture[1], 2D;\n"
        "SUB a, a, b;\n"
        "ABS a, a;\n"
        "MUL_SAT a, a, gain;\n"
        "ADD result.color, a, opaque;\n"
        "END\n");
}

/// Mesa's software renderers draw a plain texture copy through a fast path and a
/// two-texture program through their general one, which costs more than making the
/// difference on the processor and copying it. FRAMEPAIR_DIFFERENCE_PROGRAM=1 uses the
/// program wherever there is one.
bool differenceOnTheProcessor() {
    const char* forced = std::getenv("FRAMEPAIR_DIFFERENCE_PROGRAM");
    if (forced && std::string(forced) == "1") return false;
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (renderer.find(software) != std::string::npos) return true;
    return false;
}

void enable(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

/// The textured quad of a picture drawn into `place`.
void quad(const Rectangle& place) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(place.x, place.y);
    glTexCoord2f(1, 0);
    glVertex2f(place.x + place.width, place.y);
    glTexCoord2f(1, 1);
    glVertex2f(place.x + place.width, place.y + place.height);
    glTexCoord2f(0, 1);
    glVertex2f(place.x, place.y + place.height);
    glEnd();
}

}  // namespace

GlRenderer::GlRenderer()
    : textureCopyProgram_(makeTextureCopyProgram()),
      differenceProgram_(differenceOnTheProcessor() ? 0 : makeDifferenceProgram()) {
    contextAlive = true;
    if (GLEW_ARB_framebuffer_object) glGenFramebuffers(1, &pictureFramebuffer_);
    // The context as attributes_ says it is (a renderer before this one may have left it
    // otherwise).
    const Attributes start;
    enable(GL_BLEND, start.blend);
    enable(GL_LINE_SMOOTH, start.lineSmooth);
    enable(GL_DEPTH_TEST, start.depthTest);
    enable(GL_LIGHTING, start.lighting);
    glBlendFunc(start.blendSource, start.blendDestination);
    if (glBlendEquation) glBlendEquation(start.blendEquation);
    glLineWidth(start.lineWidth);
    glColor4ub(start.color.r, start.color.g, start.color.b, start.color.a);
}

// The texture-copy program belongs to the context and goes with it (the window, and so the
// context, is gone before the renderer).
GlRenderer::~GlRenderer() {
    if (pictureFramebuffer_) glDeleteFramebuffers(1, &pictureFramebuffer_);
    contextAlive = false;
}

void GlRenderer::resize(int width, int height) {
    height_ = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void GlRenderer::clear(Color c) {
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlRenderer::rect(const Rectangle& r, Color c, bool filled, float lineWidth) {
    setColor(c);
    if (filled) {
        glBegin(GL_QUADS);
        glVertex2f(r.x, r.y);
        glVertex2f(r.x + r.width, r.y);
        glVertex2f(r.x + r.width, r.y + r.height);
        glVertex2f(r.x, r.y + r.height);
        glEnd();
        return;
    }
    if (lineWidth != attributes_.lineWidth) {
        glLineWidth(lineWidth);
        attributes_.lineWidth = lineWidth;
    }
    // Half-pixel offsets put one-pixel lines on pixel centres.
    const float x0 = r.x + 0.5f, y0 = r.y + 0.5f;
    const float x1 = r.x + r.width - 0.5f, y1 = r.y + r.height - 0.5f;
    glBegin(GL_LINE_LOOP);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

void GlRenderer::image(const Image& img, const Rectangle& r, Color tint) {
    if (!img.isAllocated()) return;
    // A picture shown at its own size (a video frame shrunk to its place) is copied pixel
    // for pixel: no texel is blended with its neighbours, and an untinted copy is also
    // the cheapest thing a software renderer draws.
    const std::optional<Rectangle> exact =
        pixelForPixel(r, static_cast<int>(img.getWidth()), static_cast<int>(img.getHeight()));
    const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    const bool colour = img.format() == PixelFormat::bgrx || img.format() == PixelFormat::bgr ||
                        img.format() == PixelFormat::rgb;
    if (exact && white && colour && pictureFramebuffer_ && copyPicture(img, *exact)) return;
    const Attributes before = attributes_;  // blending is as it was afterwards
    glEnable(GL_TEXTURE_2D);
    // An opaque picture is never blended, whatever drawing before left on: the fourth byte
    // of bgrx means nothing (a difference picture's is 0) and would make it transparent.
    if (hasAlpha(img.format()) || tint.a < 255) {
        setBlend(true);
        setAlphaBlendFunction();
    } else {
        setBlend(false);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, white ? GL_REPLACE : GL_MODULATE);
    bindTexture(img, false);
    const GLint filter = exact ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    setColor(tint);
    const bool copying = white && textureCopyProgram_;
    if (copying) {
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, textureCopyProgram_);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
    }
    quad(exact ? *exact : r);
    if (copying) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    apply(before);
}

// The same pixels as the textured quad of an opaque, untinted picture at its own size, which
// is a copy: copied as such, a software renderer copies rows of memory instead of running a
// fragment program on every pixel. The picture's first row is its top; the window's rows
// count from the bottom.
bool GlRenderer::copyPicture(const Image& img, const Rectangle& place) {
    const GLuint texture = bindTexture(img, false);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, pictureFramebuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // A driver that cannot read such a texture so: its pictures are drawn from now on.
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &pictureFramebuffer_);
        pictureFramebuffer_ = 0;
        return false;
    }
    const int width = static_cast<int>(img.getWidth()), height = static_cast<int>(img.getHeight());
    const int x = static_cast<int>(place.x), top = height_ - static_cast<int>(place.y);
    glBlitFramebuffer(0, 0, width, height, x, top, x + width, top - height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return true;
}

void GlRenderer::difference(const Image& a, const Image& b, const Rectangle& r, int gain) {
    if (!a.isAllocated() || !b.isAllocated()) return;
    const cv::Mat &pixelsA = a.pixels(), &pixelsB = b.pixels();
    if (pixelsA.size() != pixelsB.size() || pixelsA.type() != pixelsB.type()) return;
    const Color white(255, 255, 255, 255);
    if (!differenceProgram_) {  // made on the processor and copied as a picture
        // Made again only when a picture or the gain changed: the window draws a paused
        // pair, or a pair that stays while the other video moves, many times.
        const DifferenceMade made{a.generation(), b.generation(), gain};
        if (made == differenceMade_ && differenceFallback_.isAllocated()) {
            image(differenceFallback_, r, white);
            return;
        }
        // The image's previous buffer comes back in `pixels`, to be written over next time.
        cv::Mat& pixels = differenceScratch_;
        differencePixels(pixelsA, pixelsB, gain, pixels);
        if (hasAlpha(a.format())) {  // opaque: the alpha of a difference means nothing
            const cv::Mat opaque(pixels.size(), CV_8UC1, cv::Scalar(255));
            const int toAlpha[] = {0, 3};
            cv::mixChannels(&opaque, 1, &pixels, 1, toAlpha, 1);
        }
        differenceFallback_.adoptPixels(pixels, a.format());
        differenceMade_ = made;
        image(differenceFallback_, r, white);
        return;
    }
    const Attributes before = attributes_;
    setBlend(false);  // opaque, whatever drawing before left on
    const std::optional<Rectangle> exact = pixelForPixel(r, pixelsA.cols, pixelsA.rows);
    const GLint filter = exact ? GL_NEAREST : GL_LINEAR;
    for (const auto& [unit, picture] : {std::pair{GL_TEXTURE1, &b}, std::pair{GL_TEXTURE0, &a}}) {
        glActiveTexture(unit);
        bindTexture(*picture, false);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    const float g = static_cast<float>(gain);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, differenceProgram_);
    glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, g, g, g, 0);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    quad(exact ? *exact : r);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    apply(before);
}

void GlRenderer::prepareForPictures() {
    // A video frame: four bytes a pixel, untinted, copied pixel for pixel.
    const std::uint8_t pixels[4 * 4 * 4] = {};
    Image picture;
    picture.setFromPixels(pixels, 4, 4, PixelFormat::bgrx);
    image(picture, Rectangle{0, 0, 4, 4}, Color(255, 255, 255, 255));
    glFinish();
}

void GlRenderer::text(const TrueTypeFont& font, const std::string& s, float x, float y, Color c) {
    const Image& atlas = font.atlas();
    if (!atlas.isAllocated()) return;
    const Attributes before = attributes_;
    glEnable(GL_TEXTURE_2D);
    setBlend(true);
    setAlphaBlendFunction();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    bindTexture(atlas, true);
    setColor(c);
    const float atlasW = atlas.getWidth(), atlasH = atlas.getHeight();
    float penX = x;
    glBegin(GL_QUADS);
    for (std::uint32_t code : TrueTypeFont::decode(s)) {
        const TrueTypeFont::Glyph* g = font.glyph(code);
        if (!g) continue;
        if (g->width > 0 && g->rows > 0) {
            const float left = static_cast<float>(static_cast<int>(penX + g->left + 0.5f));
            const float top = y - static_cast<float>(g->top);
            const float u0 = g->atlasX / atlasW, v0 = g->atlasY / atlasH;
            const float u1 = (g->atlasX + g->width) / atlasW, v1 = (g->atlasY + g->rows) / atlasH;
            glTexCoord2f(u0, v0);
            glVertex2f(left, top);
            glTexCoord2f(u1, v0);
            glVertex2f(left + g->width, top);
            glTexCoord2f(u1, v1);
            glVertex2f(left + g->width, top + g->rows);
            glTexCoord2f(u0, v1);
            glVertex2f(left, top + g->rows);
        }
        penX += g->advance;
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    apply(before);
}

void GlRenderer::pushAttributes() { savedAttributes_.push_back(attributes_); }

void GlRenderer::popAttributes() {
    if (savedAttributes_.empty()) return;
    apply(savedAttributes_.back());
    setColor(savedAttributes_.back().color);
    savedAttributes_.pop_back();
}

void GlRenderer::enableAlphaBlending() {
    setBlend(true);
    if (glBlendEquation && attributes_.blendEquation != GL_FUNC_ADD) {
        glBlendEquation(GL_FUNC_ADD);
        attributes_.blendEquation = GL_FUNC_ADD;
    }
    setAlphaBlendFunction();
}

void GlRenderer::disableDepthTestAndLighting() {
    Attributes wanted = attributes_;
    wanted.depthTest = wanted.lighting = false;
    apply(wanted);
}

void GlRenderer::setSmoothing(bool on) {
    Attributes wanted = attributes_;
    wanted.lineSmooth = on;
    apply(wanted);
}

// Everything but the colour, which the drawing calls set each time they draw (and which a
// picture or a string leaves as it drew with).
void GlRenderer::apply(const Attributes& wanted) {
    Attributes& is = attributes_;
    if (wanted.blend != is.blend) enable(GL_BLEND, wanted.blend);
    if (wanted.lineSmooth != is.lineSmooth) enable(GL_LINE_SMOOTH, wanted.lineSmooth);
    if (wanted.depthTest != is.depthTest) enable(GL_DEPTH_TEST, wanted.depthTest);
    if (wanted.lighting != is.lighting) enable(GL_LIGHTING, wanted.lighting);
    if (wanted.blendSource != is.blendSource || wanted.blendDestination != is.blendDestination)
        glBlendFunc(wanted.blendSource, wanted.blendDestination);
    if (glBlendEquation && wanted.blendEquation != is.blendEquation)
        glBlendEquation(wanted.blendEquation);
    if (wanted.lineWidth != is.lineWidth) glLineWidth(wanted.lineWidth);
    const Color color = is.color;
    is = wanted;
    is.color = color;
}

void GlRenderer::setBlend(bool on) {
    if (on == attributes_.blend) return;
    enable(GL_BLEND, on);
    attributes_.blend = on;
}

void GlRenderer::setAlphaBlendFunction() {
    if (attributes_.blendSource == GL_SRC_ALPHA &&
        attributes_.blendDestination == GL_ONE_MINUS_SRC_ALPHA)
        return;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    attributes_.blendSource = GL_SRC_ALPHA;
    attributes_.blendDestination = GL_ONE_MINUS_SRC_ALPHA;
}

void GlRenderer::setColor(Color c) {
    if (c == attributes_.color) return;
    glColor4ub(c.r, c.g, c.b, c.a);
    attributes_.color = c;
}

}  // namespace kit
