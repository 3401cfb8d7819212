// The pictures area's views: side by side, wipe and difference, with the zoom both
// pictures share and the pixel readout.
#include "app/views/Views.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <opencv2/imgproc.hpp>

#include "app/views/PictureParts.h"
#include "app/lanes/VideoLane.h"
#include "kit/AppEvents.h"
#include "kit/Graphics.h"

namespace framepair {

namespace {

// Rounds up so that a fractional rectangle is still covered: a width of 100.3 needs 101 columns.
cv::Size pixelsOf(const kit::Rectangle& rect) {
    return {static_cast<int>(std::ceil(rect.width)), static_cast<int>(std::ceil(rect.height))};
}

// The right and bottom edges are outside, so a point on the border of two touching rectangles
// belongs to one of them only.
bool contains(const kit::Rectangle& rect, int x, int y) {
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

// The picture's pixels shown as the image's layout says (bgrx is drawn opaque).
void show(const cv::Mat& pixels, kit::Image& image) {
    // The image gets a bare pointer with columns and rows but no row stride, so rows with gaps
    // between them can't be passed on. An empty or gapped picture leaves the image as it was.
    if (pixels.empty() || !pixels.isContinuous()) return;
    const kit::PixelFormat format =
        pixels.channels() == 4 ? kit::PixelFormat::bgrx : kit::PixelFormat::bgr;
    image.setFromPixels(pixels.data, pixels.cols, pixels.rows, format);
}

// The same for a picture made for the view alone: handed over without a copy (`pixels`
// gets the image's old buffer, which the next picture of that size is written into).
void showMade(cv::Mat& pixels, kit::Image& image) {
    if (pixels.empty() || !pixels.isContinuous()) return;
    image.adoptPixels(pixels,
                      pixels.channels() == 4 ? kit::PixelFormat::bgrx : kit::PixelFormat::bgr);
}

}  // namespace

std::string viewName(ViewKind kind) {
    switch (kind) {
        case ViewKind::side: return "side";
        case ViewKind::wipe: return "wipe";
        case ViewKind::difference: return "difference";
    }
    // Reached only by a value that is none of the enumerators; it falls back to the default view.
    return "side";
}

// Compares with viewName's own words, so the two directions can't drift apart. The match is exact,
// and a new view kind has to be added to the list here to be found.
std::optional<ViewKind> viewNamed(const std::string& name) {
    for (ViewKind kind : {ViewKind::side, ViewKind::wipe, ViewKind::difference})
        if (viewName(kind) == name) return kind;
    return std::nullopt;
}

PictureViews::PictureViews(const ViewStart& start)
    : kind_(start.view), wipe_(std::clamp(start.wipe, 0.0, 1.0)) {
    // The starting zoom is about the middle of the picture, in the same fractions that pictureAt
    // gives.
    zoom_.zoomAbout(0.5, 0.5, start.zoom);
}

void PictureViews::nextView() {
    kind_ = kind_ == ViewKind::side   ? ViewKind::wipe
            : kind_ == ViewKind::wipe ? ViewKind::difference
                                      : ViewKind::side;
}

void PictureViews::changeGain(bool up) {
    // The integer halving of 1 gives 0, which the clamp brings back to 1; doubling 64 gives 128,
    // brought back to 64. From the start gain of 4 the gain therefore stays a power of two.
    gain_ = std::clamp(up ? gain_ * 2 : gain_ / 2, minimumGain, maximumGain);
}

void PictureViews::toggleReadout() {
    readoutShown_ = !readoutShown_;
    // Lines worked out earlier must not reappear when the readout is switched on again;
    // updateReadout fills them anew.
    readout_.clear();
}

// Finds the picture by the view in use, since the places overlap: the wipe covers both pictures
// and the difference takes video 2's place. When it returns false, rect, u and v are left
// untouched.
bool PictureViews::pictureAt(int x, int y, const ViewPlaces& places, kit::Rectangle& rect,
                             double& u, double& v) const {
    std::vector<kit::Rectangle> pictures;
    switch (kind_) {
        case ViewKind::side: pictures = {places.picture1, places.picture2}; break;
        case ViewKind::wipe: pictures = {places.wipe}; break;
        case ViewKind::difference: pictures = {places.picture1, places.difference}; break;
    }
    for (const kit::Rectangle& picture : pictures) {
        // Skipping places without a size also keeps the divisions below, and those in dragged(),
        // away from zero.
        if (picture.width <= 0 || picture.height <= 0 || !contains(picture, x, y)) continue;
        rect = picture;
        // The pixel's centre, as the pictures are drawn.
        u = (x + 0.5 - picture.x) / picture.width;
        v = (y + 0.5 - picture.y) / picture.height;
        return true;
    }
    return false;
}

bool PictureViews::pointerMoved(int x, int y, const ViewPlaces& places) {
    kit::Rectangle rect;
    double u = 0, v = 0;
    // With a fractional width u can pass 1, as column 100 of a 100.3 wide picture gives 100.5 /
    // 100.3, hence the clamp below.
    if (kind_ != ViewKind::wipe || !pictureAt(x, y, places, rect, u, v)) return false;
    // Off the picture the divider stays where it was.
    wipe_ = std::clamp(u, 0.0, 1.0);
    return true;
}

bool PictureViews::wheel(int x, int y, int steps, const ViewPlaces& places) {
    kit::Rectangle rect;
    double u = 0, v = 0;
    if (steps == 0 || !pictureAt(x, y, places, rect, u, v)) return false;
    zoom_.scroll(u, v, steps);
    return true;
}

bool PictureViews::pressed(int x, int y, int button, const ViewPlaces& places) {
    double u = 0, v = 0;
    // panRect_ is filled in by pictureAt itself, so it changes only when a right-button press
    // lands on a picture.
    if (button != kit::mouseButtonRight || !pictureAt(x, y, places, panRect_, u, v)) return false;
    panning_ = true;
    panX_ = x;
    panY_ = y;
    return true;
}

bool PictureViews::dragged(int x, int y, const ViewPlaces& places) {
    // Without a pan under way a drag counts as a plain move, so the wipe's divider can also be
    // dragged with another button.
    if (!panning_) return pointerMoved(x, y, places);
    // The movement since the last event, as a fraction of the picture pressed on. The pointer
    // isn't looked up again, so the pan goes on when it leaves that picture: 48 pixels over a 960
    // wide picture is 0.05.
    zoom_.panBy((x - panX_) / static_cast<double>(panRect_.width),
                (y - panY_) / static_cast<double>(panRect_.height));
    panX_ = x;
    panY_ = y;
    return true;
}

// No button is passed in, so any release reported here ends the pan.
void PictureViews::released() { panning_ = false; }

namespace {

/// A light level as the readout shows it: whole cd/m2, tenths below 10.
std::string lightLevelText(double nits) {
    char text[32];
    // The choice is made before rounding: 9.96 is written as 10.0, while 10.4 is written as 10.
    std::snprintf(text, sizeof text, nits < 10 ? "%.1f" : "%.0f", nits);
    return text;
}

}  // namespace

void PictureViews::updateReadout(const VideoLane& first, const VideoLane& second, int x, int y,
                                 const ViewPlaces& places) {
    // Cleared before any return below, so no line outlives the pointer position it was made for.
    readout_.clear();
    kit::Rectangle rect;
    double u = 0, v = 0;
    if (!readoutShown_ || !pictureAt(x, y, places, rect, u, v)) return;
    double pictureX = 0, pictureY = 0;
    // Both lanes share this one point, in fractions of the whole picture, so videos of different
    // sizes are read at the same place of their content.
    zoom_.pictureAt(u, v, pictureX, pictureY);
    const int component = componentOf(plane_);
    for (const VideoLane* lane : {&first, &second}) {
        // The pixel under the pointer, in each video's own pixels (or its plane's).
        auto under = [](double at, int size) {
            // The far edge belongs to the last pixel: with size 1920, 0.5 gives 960 and 1.0 gives
            // 1920, clamped to 1919. The size must be at least 1.
            return std::clamp(static_cast<int>(std::floor(at * size)), 0, size - 1);
        };
        std::ostringstream line;
        if (component >= 0) {
            PlanePicture& plane = planes_[lane->number == 1 ? 0 : 1];
            // The same cached plane is drawn by pictureOf, so whichever asks first for a frame
            // makes it for both. A lane without the plane is left out and the other still gets its
            // line.
            if (!plane.update(*lane, component)) continue;
            const cv::Mat& samples = plane.plane().samples;
            // Chroma planes can be smaller than the picture, so the position is worked out from
            // the plane's own size and counts the plane's samples.
            const int planeX = under(pictureX, samples.cols),
                      planeY = under(pictureY, samples.rows);
            line << "video " << lane->number << "  x " << planeX << "  y " << planeY << "  "
                 << componentName(component, plane.plane().rgb) << " "
                 << samples.at<uint16_t>(planeY, planeX);
            if (plane.plane().bitDepth != 8) line << " (" << plane.plane().bitDepth << " bit)";
            readout_.push_back(line.str());
            continue;
        }
        const int width = lane->source.width(), height = lane->source.height();
        const cv::Mat& picture = lane->picture.pixels();
        // The size checks come before under() and the divisions by width and height.
        if (width <= 0 || height <= 0 || picture.empty()) continue;
        const int sourceX = under(pictureX, width), sourceY = under(pictureY, height);
        line << "video " << lane->number << "  x " << sourceX << "  y " << sourceY;
        // The picture is the full frame while the readout is on; until it has been
        // converted again, its pixel at the same place.
        const int atX = sourceX * picture.cols / width, atY = sourceY * picture.rows / height;
        // Steps by bytes: elemSize() is the size of a whole pixel, so three and four channel
        // pictures both work. The channels lie in the order blue, green, red.
        const uchar* bgr = picture.ptr(atY) + static_cast<size_t>(atX) * picture.elemSize();
        if (picture.channels() >= 3)
            line << "  R " << int(bgr[2]) << " G " << int(bgr[1]) << " B " << int(bgr[0]);
        video::DecodedSample sample;
        const int frame = std::min(lane->shownFrame(), lane->frameCount - 1);
        // The decoded values are extra: when they can't be had, the line still goes out with the
        // position and the converted colour.
        if (lane->source.decodedSample(frame, sourceX, sourceY, sample)) {
            line << "  |";
            for (int c = 0; c < sample.components; ++c)
                line << " " << componentName(c, sample.rgb) << " " << sample.values[c];
            if (sample.bitDepth != 8) line << " (" << sample.bitDepth << " bit)";
            // HDR code values stand for light: the pixel's, as its transfer's EOTF gives it.
            const double nits = video::lightLevelOf(sample, lane->source.hdrTransfer());
            // A negative level means there is none to show, so nothing is added to the line.
            if (nits >= 0) line << "  " << lightLevelText(nits) << " cd/m2";
        }
        readout_.push_back(line.str());
    }
}

// Compares each field of Composed. One left out would keep an old picture on screen when only that
// field changed. The places count by size alone, because moving them changes where draw() puts the
// images and not what is in them.
bool PictureViews::Composed::operator==(const Composed& o) const {
    return generation1 == o.generation1 && generation2 == o.generation2 && pixels1 == o.pixels1 &&
           pixels2 == o.pixels2 && kind == o.kind && zoom == o.zoom && zoomX == o.zoomX &&
           zoomY == o.zoomY && wipe == o.wipe && gain == o.gain && fullFrames == o.fullFrames &&
           plane == o.plane && planeVersion1 == o.planeVersion1 &&
           planeVersion2 == o.planeVersion2 && width1 == o.width1 && height1 == o.height1 &&
           width2 == o.width2 && height2 == o.height2 && wipeWidth == o.wipeWidth &&
           wipeHeight == o.wipeHeight;
}

const cv::Mat& PictureViews::pictureOf(const VideoLane& lane) {
    const int component = componentOf(plane_);
    if (component < 0) return lane.picture.pixels();
    PlanePicture& plane = planes_[lane.number == 1 ? 0 : 1];
    // The result is not checked: after a failure grey() is empty, and shownPart passes that on as
    // an empty part.
    plane.update(lane, component);
    return plane.grey();
}

// Zoomed, read out or as a plane, the visible region is cut from the full-resolution picture;
// otherwise the whole picture is used. Where the size already fits, assigning the Mat shares its
// pixels without copying them, which lets compose() recognise video 1's own picture by its data
// pointer.
void PictureViews::shownPart(const cv::Mat& picture, cv::Size size, cv::Mat& out) const {
    if (picture.empty() || size.width <= 0 || size.height <= 0) {
        out.release();
        return;
    }
    if (needsFullFrames()) return regionPicture(picture, zoom_.visible(), size, zoom_.sharp(), out);
    // Not zoomed: the lane's picture has the size it is shown at already (video 2's
    // is brought to video 1's size where a view shows it there).
    if (picture.size() == size)
        out = picture;
    else
        cv::resize(picture, out, size, 0, 0, cv::INTER_AREA);
}

// The small addition makes up for products that fall just short of a whole number: 0.29 * 100
// comes out slightly below 29 and would otherwise give column 28. The result runs from 0, all
// video 2, to width, all video 1.
int PictureViews::dividerColumn(int width) const {
    // The column under the pointer is the first of video 2.
    return std::clamp(static_cast<int>(std::floor(wipe_ * width + 1e-9)), 0, width);
}

void PictureViews::compose(const VideoLane& first, const VideoLane& second,
                           const ViewPlaces& places) {
    // Both calls must come before the key is built: they bring the planes up to date, and the key
    // reads the planes' versions.
    const cv::Mat& picture1 = pictureOf(first);
    const cv::Mat& picture2 = pictureOf(second);
    const PictureRegion region = zoom_.visible();
    // The values are matched to Composed's fields by position, so their order must follow the
    // declaration. Swapping two of the same type would still compile.
    const Composed now{first.picture.generation(),
                       second.picture.generation(),
                       first.picture.pixels().data,
                       second.picture.pixels().data,
                       kind_,
                       zoom_.factor(),
                       region.x,
                       region.y,
                       wipe_,
                       gain_,
                       needsFullFrames(),
                       plane_,
                       planes_[0].version(),
                       planes_[1].version(),
                       places.picture1.width,
                       places.picture1.height,
                       places.picture2.width,
                       places.picture2.height,
                       places.wipe.width,
                       places.wipe.height};
    // Returning here keeps both images and firstIsLanes_ from the last composition, and draw() and
    // drawValues() go on using them.
    if (composed_ && *composed_ == now) return;
    composed_ = now;
    switch (kind_) {
        case ViewKind::side:
            shownPart(picture1, pixelsOf(places.picture1), part1_);
            shownPart(picture2, pixelsOf(places.picture2), part2_);
            show(part1_, firstImage_);
            show(part2_, secondImage_);
            break;
        case ViewKind::wipe: {
            // Both videos are brought to the wipe's one size, so that a column means the same
            // place in each.
            const cv::Size size = pixelsOf(places.wipe);
            shownPart(picture1, size, part1_);
            shownPart(picture2, size, part2_);
            wipePicture(part1_, part2_, dividerColumn(size.width), mixed_);
            showMade(mixed_, firstImage_);
            break;
        }
        case ViewKind::difference: {
            // Video 2 is brought to video 1's size as well, since the difference compares pixels
            // at the same position.
            const cv::Size size = pixelsOf(places.picture1);
            shownPart(picture1, size, part1_);
            shownPart(picture2, size, part2_);
            differencePicture(part1_, part2_, gain_, mixed_);
            // Unzoomed, video 1 is shown as its lane has it: the lane's image is drawn.
            firstIsLanes_ = part1_.data == first.picture.pixels().data;
            // In a plane view the part comes from the grey picture, so the pointers differ and
            // firstImage_ is filled.
            if (!firstIsLanes_) show(part1_, firstImage_);
            showMade(mixed_, secondImage_);
            break;
        }
    }
}

void PictureViews::draw(const VideoLane& first, const VideoLane& second, const ViewPlaces& places) {
    // Must come first: it fills the images drawn below and decides firstIsLanes_.
    compose(first, second, places);
    auto drawAt = [](const kit::Image& image, const kit::Rectangle& rect) {
        image.draw(rect.x, rect.y, 0, rect.width, rect.height);
    };
    switch (kind_) {
        case ViewKind::side:
            drawAt(firstImage_, places.picture1);
            drawAt(secondImage_, places.picture2);
            break;
        case ViewKind::wipe: {
            drawAt(firstImage_, places.wipe);
            // The divider: a one-pixel line on the first column of video 2.
            kit::pushStyle();
            kit::setColor(kit::Color(255, 255, 255, 255));
            kit::fill();
            // Uses the same width and rounding as compose(), so the line stands exactly where the
            // two videos meet.
            const float column =
                places.wipe.x + static_cast<float>(dividerColumn(pixelsOf(places.wipe).width));
            kit::drawRect(column, places.wipe.y, 1, places.wipe.height);
            kit::popStyle();
            break;
        }
        case ViewKind::difference:
            drawAt(firstIsLanes_ ? first.picture : firstImage_, places.picture1);
            drawAt(secondImage_, places.difference);
            break;
    }
    // The values go over the pictures, and the readout goes last so that nothing covers it.
    if (zoom_.sharp()) drawValues(first, second, places);
    if (readoutShown_ && !readout_.empty()) drawReadout(places);
}

// The places chosen here must be those draw() uses for the view, or the limit would be worked out
// for the wrong size.
void PictureViews::fitZoomLimit(const VideoLane& first, const VideoLane& second,
                                const ViewPlaces& places) {
    const bool wipe = kind_ == ViewKind::wipe;
    const kit::Rectangle& place1 = wipe ? places.wipe : places.picture1;
    const kit::Rectangle& place2 = wipe                            ? places.wipe
                                   : kind_ == ViewKind::difference ? places.difference
                                                                   : places.picture2;
    // At the limit a source pixel is twice as wide as values need.
    double limit = Zoom::maximum;
    for (const auto& [lane, place] : {std::pair{&first, &place1}, std::pair{&second, &place2}}) {
        if (place->width <= 0 || place->height <= 0) continue;
        const double across = lane->source.width() / static_cast<double>(place->width);
        const double down = lane->source.height() / static_cast<double>(place->height);
        // A 1920 wide video in a 960 wide place gives across = 2 and a limit of 2 * 32 * 2 = 128.
        // At that zoom a source pixel is 960 * 128 / 1920 = 64 screen pixels wide. Taking the
        // larger ratio lets the smaller side of the pixel reach that size, and the limit never
        // falls below Zoom::maximum.
        limit = std::max(limit, 2 * kValuesFromPixels * std::max(across, down));
    }
    zoom_.setLimit(limit);
}

// Describes one lane's grid of source pixels and hands it to values_ to write. fromX and toX bound
// the part of the screen that belongs to this lane.
void PictureViews::drawValuesOf(const VideoLane& lane, const kit::Rectangle& rect,
                                const kit::Image& shown, float fromX, float toX) {
    ValueSquares squares;
    squares.rect = rect;
    squares.region = zoom_.visible();
    squares.fromX = fromX;
    squares.toX = toX;
    squares.shown = &shown.pixels();
    const int component = componentOf(plane_);
    const int frame = std::min(lane.shownFrame(), lane.frameCount - 1);
    if (component >= 0) {
        const PlanePicture& plane = planes_[lane.number == 1 ? 0 : 1];
        // The plane was brought up to date by compose() earlier in the same draw; an empty one has
        // no values to write.
        if (plane.grey().empty()) return;
        const video::DecodedPlane& decoded = plane.plane();
        squares.columns = decoded.samples.cols;
        squares.rows = decoded.samples.rows;
        squares.lines = 1;
        // The largest code of the depth: 255 for 8 bits, 1023 for 10.
        squares.widest = (1 << decoded.bitDepth) - 1;
        const std::string name = componentName(component, decoded.rgb);
        // decoded is held by reference and name by copy. The plane belongs to this object and
        // squares is used up by the draw call at the end, so the reference holds for as long as it
        // is needed.
        squares.values = [&decoded, name](int x, int y) {
            return std::vector<std::string>{name + " " +
                                            std::to_string(decoded.samples.at<uint16_t>(y, x))};
        };
    } else {
        video::DecodedSample corner;
        // The corner pixel tells whether the frame can be read at all, and gives the number of
        // components and the bit depth used to size the text of all the squares.
        if (!lane.source.decodedSample(frame, 0, 0, corner)) return;
        squares.columns = lane.source.width();
        squares.rows = lane.source.height();
        squares.lines = corner.components;
        squares.widest = (1 << corner.bitDepth) - 1;
        squares.values = [&lane, frame](int x, int y) {
            std::vector<std::string> lines;
            video::DecodedSample sample;
            // No lines for a pixel that can't be read leaves its square without text.
            if (!lane.source.decodedSample(frame, x, y, sample)) return lines;
            for (int c = 0; c < sample.components; ++c)
                lines.push_back(std::string(componentName(c, sample.rgb)) + " " +
                                std::to_string(sample.values[c]));
            return lines;
        };
    }
    values_.draw(squares);
}

void PictureViews::drawValues(const VideoLane& first, const VideoLane& second,
                              const ViewPlaces& places) {
    // Far beyond any screen column, so it stands for no limit on that side.
    const float everywhere = 1e9f;
    switch (kind_) {
        case ViewKind::side:
            drawValuesOf(first, places.picture1, firstImage_, -everywhere, everywhere);
            drawValuesOf(second, places.picture2, secondImage_, -everywhere, everywhere);
            break;
        case ViewKind::wipe: {
            // Each half says its own video's values.
            const float divider =
                places.wipe.x + static_cast<float>(dividerColumn(pixelsOf(places.wipe).width));
            // Both halves take firstImage_ as the picture behind the text, because the wipe is
            // composed into that one image. One's end is the other's start, so they meet at the
            // divider without a gap.
            drawValuesOf(first, places.wipe, firstImage_, -everywhere, divider);
            drawValuesOf(second, places.wipe, firstImage_, divider, everywhere);
            break;
        }
        case ViewKind::difference:
            // Video 2's values over the difference of its pixels from video 1's.
            drawValuesOf(first, places.picture1, firstIsLanes_ ? first.picture : firstImage_,
                         -everywhere, everywhere);
            drawValuesOf(second, places.difference, secondImage_, -everywhere, everywhere);
            break;
    }
}

void PictureViews::drawReadout(const ViewPlaces& places) {
    if (!fontTried_) {
        // Set before loading, so a font that can't be loaded is tried once and not again at each
        // frame.
        fontTried_ = true;
        font_.load("GUI/DejaVuSans-Bold.ttf", 7);
    }
    if (!font_.isLoaded()) return;
    // In the top-left corner of the pictures, on a dark band it can be read on.
    const kit::Rectangle& corner = kind_ == ViewKind::wipe ? places.wipe : places.picture1;
    // Whole-pixel line steps keep the lines of text evenly spaced.
    const float lineHeight = std::ceil(font_.lineHeight());
    float width = 0;
    for (const std::string& line : readout_)
        width = std::max(width, font_.getStringBoundingBox(line, 0, 0).width);
    kit::pushStyle();
    kit::pushAttributes();
    kit::enableAlphaBlending();
    kit::setColor(kit::Color(0, 0, 0, 180));
    kit::fill();
    // The band leaves 6 pixels on either side of the widest line and 4 above and below the text.
    // Two lines of height 10 make it 28 high, with baselines 12 and 22 below the corner.
    kit::drawRect(corner.x, corner.y, width + 12,
                  lineHeight * static_cast<float>(readout_.size()) + 8);
    kit::setColor(kit::Color(255, 255, 255, 255));
    float baseline = corner.y + 4 + lineHeight * 0.8f;
    for (const std::string& line : readout_) {
        font_.drawString(line, corner.x + 6, baseline);
        baseline += lineHeight;
    }
    // Undone in the reverse order of the pushes, so the colour and blending set here don't reach
    // what is drawn next.
    kit::popAttributes();
    kit::popStyle();
}

}  // namespace framepair
