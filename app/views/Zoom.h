#pragma once

namespace framepair {

/// A part of a picture in fractions of its width and height (0..1 each way).
struct PictureRegion {
    double x = 0, y = 0, width = 1, height = 1;
};

/// The zoom both pictures share: a factor and the point of the picture at the
/// centre of its rectangle, in fractions of the picture, so the same part of
/// each video is shown whatever its size. The part shown never leaves the picture.
class Zoom {
public:
    /// The factors a zoom goes between; the largest grows with the pictures (setLimit).
    static constexpr double minimum = 1, maximum = 64;
    /// From this factor up every source pixel is drawn as a sharp square.
    static constexpr double sharpFrom = 4;
    /// The factor one wheel step multiplies or divides by (two steps double it).
    static const double stepFactor;

    double factor() const { return factor_; }
    /// The largest factor now (at least `maximum`): large enough for the pictures' values
    /// to be written in their pixels' squares.
    double limit() const { return limit_; }
    void setLimit(double limit);
    bool zoomed() const { return factor_ > minimum; }
    bool sharp() const { return factor_ >= sharpFrom; }

    /// The part of the picture shown.
    PictureRegion visible() const;
    /// The point of the picture (fractions) under a point of the shown rectangle (fractions).
    void pictureAt(double u, double v, double& x, double& y) const;

    /// Zooms to `factor` (kept within minimum..maximum) keeping the point of the
    /// picture under (u, v) of the shown rectangle where it is.
    void zoomAbout(double u, double v, double factor);
    /// `steps` wheel steps about (u, v): positive in, negative out.
    void scroll(double u, double v, int steps);
    /// Moves the picture by a part of the shown rectangle (as a drag of that much would).
    void panBy(double du, double dv);
    void reset();

private:
    void keepInside();

    double factor_ = 1;
    double limit_ = maximum;
    double centreX_ = 0.5, centreY_ = 0.5;
};

}  // namespace framepair
