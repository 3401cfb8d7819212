#pragma once
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "app/views/PixelValues.h"
#include "app/views/PlanePicture.h"
#include "app/views/Zoom.h"
#include "kit/Image.h"
#include "kit/Rectangle.h"
#include "kit/TrueTypeFont.h"

namespace framepair {

struct VideoLane;

/// How the two pictures are shown.
enum class ViewKind {
    side,       ///< each video in its own place
    wipe,       ///< one picture: video 1 left of a divider, video 2 right of it
    difference  ///< video 1, and beside it the amplified difference of the two
};

/// The view's name on the command line ("side", "wipe", "difference").
std::string viewName(ViewKind kind);
std::optional<ViewKind> viewNamed(const std::string& name);

/// How the views start (--view, --wipe, --zoom).
struct ViewStart {
    ViewKind view = ViewKind::side;
    double wipe = 0.5;  ///< the divider, as a fraction of the wipe picture's width
    double zoom = 1;    ///< about the centre
};

/// Where the views draw, from the layout: each lane's picture, the wipe's one
/// picture over both places, and the difference picture in video 2's place (at
/// video 1's size).
struct ViewPlaces {
    kit::Rectangle picture1, picture2, wipe, difference;
};

/// The pictures area: the view chosen, the zoom both pictures share, the wipe's
/// divider, the difference's gain and the pixel readout. It reads the lanes'
/// pictures and never decodes or seeks. While nothing but the side view at zoom
/// 1 is asked for, the application draws the lanes' pictures itself (plain()).
class PictureViews {
public:
    static constexpr int minimumGain = 1, maximumGain = 64, startGain = 4;

    explicit PictureViews(const ViewStart& start = {});

    ViewKind kind() const { return kind_; }
    /// Side, wipe, difference, side, ...
    void nextView();
    double wipeFraction() const { return wipe_; }
    int gain() const { return gain_; }
    /// Doubles (up) or halves the difference's gain within minimumGain..maximumGain.
    void changeGain(bool up);
    Zoom& zoom() { return zoom_; }
    const Zoom& zoom() const { return zoom_; }
    bool readoutShown() const { return readoutShown_; }
    void toggleReadout();
    /// What the pictures show: the picture, or one plane alone as grey ("y").
    PlaneShown plane() const { return plane_; }
    void nextPlane() { plane_ = framepair::nextPlane(plane_); }

    /// Whether the lanes must deliver full-resolution frames: zoomed pictures,
    /// the planes and the values read out come from them, not from panel-sized pictures.
    bool needsFullFrames() const {
        return zoom_.zoomed() || readoutShown_ || plane_ != PlaneShown::picture;
    }
    /// Whether the lanes' pictures as they are, side by side, are all there is to draw.
    bool plain() const { return kind_ == ViewKind::side && !needsFullFrames(); }

    // The pointer; each returns whether it acted (the pointer was over a picture).
    /// The wipe's divider follows the pointer over the wipe picture.
    bool pointerMoved(int x, int y, const ViewPlaces& places);
    /// Wheel steps over a picture zoom both pictures about the point under the pointer.
    bool wheel(int x, int y, int steps, const ViewPlaces& places);
    /// A right-button press over a picture starts panning both.
    bool pressed(int x, int y, int button, const ViewPlaces& places);
    /// Pans while the right button is held; otherwise as a move.
    bool dragged(int x, int y, const ViewPlaces& places);
    void released();

    /// Works out the readout for the pointer at (x, y). Call it while the lanes'
    /// sources are idle (no read ahead under way): it reads their kept frames.
    void updateReadout(const VideoLane& first, const VideoLane& second, int x, int y,
                       const ViewPlaces& places);
    /// The readout's lines; empty while it is off or the pointer is off the pictures.
    const std::vector<std::string>& readout() const { return readout_; }

    /// Grows the zoom's limit so that every picture's pixels can be made large enough
    /// for their values to be written in them (before each frame's drawing).
    void fitZoomLimit(const VideoLane& first, const VideoLane& second, const ViewPlaces& places);
    /// Draws the view of the lanes' pictures (and the readout).
    void draw(const VideoLane& first, const VideoLane& second, const ViewPlaces& places);

private:
    /// The picture under (x, y) and the point of it there, in fractions of its rectangle.
    bool pictureAt(int x, int y, const ViewPlaces& places, kit::Rectangle& rect, double& u,
                   double& v) const;
    /// What a lane shows in a rectangle of this size, from its picture (or plane).
    void shownPart(const cv::Mat& picture, cv::Size size, cv::Mat& out) const;
    /// The lane's picture, or its plane shown as grey.
    const cv::Mat& pictureOf(const VideoLane& lane);
    /// The values of the source pixels in view, written in their squares when zoomed so
    /// far that each is at least kValuesFromPixels wide.
    void drawValues(const VideoLane& first, const VideoLane& second, const ViewPlaces& places);
    void drawValuesOf(const VideoLane& lane, const kit::Rectangle& rect, const kit::Image& shown,
                      float fromX, float toX);
    /// The wipe picture's first column of video 2, for a picture this wide.
    int dividerColumn(int width) const;
    void compose(const VideoLane& first, const VideoLane& second, const ViewPlaces& places);
    void drawReadout(const ViewPlaces& places);

    ViewKind kind_ = ViewKind::side;
    double wipe_ = 0.5;
    int gain_ = startGain;
    Zoom zoom_;
    bool readoutShown_ = false;
    std::vector<std::string> readout_;
    PlaneShown plane_ = PlaneShown::picture;
    PlanePicture planes_[2];  ///< video 1's and video 2's plane shown
    PixelValues values_;

    bool panning_ = false;
    int panX_ = 0, panY_ = 0;
    kit::Rectangle panRect_;

    // The composed pictures are made again only when what they show changed.
    struct Composed {
        std::uint64_t generation1 = 0, generation2 = 0;
        const void* pixels1 = nullptr;
        const void* pixels2 = nullptr;
        ViewKind kind = ViewKind::side;
        double zoom = 0, zoomX = 0, zoomY = 0, wipe = 0;
        int gain = 0;
        bool fullFrames = false;
        PlaneShown plane = PlaneShown::picture;
        std::uint64_t planeVersion1 = 0, planeVersion2 = 0;
        float width1 = 0, height1 = 0, width2 = 0, height2 = 0, wipeWidth = 0, wipeHeight = 0;
        bool operator==(const Composed& o) const;
    };
    std::optional<Composed> composed_;
    cv::Mat part1_, part2_, mixed_;
    kit::Image firstImage_, secondImage_;
    bool firstIsLanes_ = false;     ///< the difference view draws video 1's lane image itself
    bool secondIsLanes_ = false;    ///< and takes the difference from video 2's
    bool differenceDrawn_ = false;  ///< the renderer makes the difference as it draws
    kit::TrueTypeFont font_;
    bool fontTried_ = false;
};

}  // namespace framepair
