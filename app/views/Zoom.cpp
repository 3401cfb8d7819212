/*
 * The shown rectangle is derived from centre and factor whenever asked for. Wheel steps and a
 * lowered limit go through zoomAbout(), which like panBy() ends by clamping the centre.
 */
#include "app/views/Zoom.h"

#include <algorithm>
#include <cmath>

namespace framepair {

const double Zoom::stepFactor = std::sqrt(2.0);

PictureRegion Zoom::visible() const {
    const double size = 1 / factor_;
    return {centreX_ - size / 2, centreY_ - size / 2, size, size};
}

void Zoom::pictureAt(double u, double v, double& x, double& y) const {
    const PictureRegion region = visible();
    x = region.x + u * region.width;
    y = region.y + v * region.height;
}

void Zoom::zoomAbout(double u, double v, double factor) {
    double x = 0, y = 0;
    // Must come before factor_ changes, as pictureAt() reads it.
    pictureAt(u, v, x, y);
    factor_ = std::clamp(factor, minimum, limit_);
    // Powers of the wheel's step land exactly on them (4 is where squares start).
    const double halfSteps = std::round(2 * std::log2(factor_));
    // Repeated multiplying by a rounded root of 2 drifts; 3.9999999 becomes 4, so sharp() holds.
    if (std::abs(2 * std::log2(factor_) - halfSteps) < 1e-6) factor_ = std::exp2(halfSteps / 2);
    const double size = 1 / factor_;
    // pictureAt() solved for the centre: x = 0.5, u = 0, factor 2 give 0.75.
    centreX_ = x - (u - 0.5) * size;
    centreY_ = y - (v - 0.5) * size;
    keepInside();
}

void Zoom::scroll(double u, double v, int steps) {
    zoomAbout(u, v, factor_ * std::pow(stepFactor, steps));
}

void Zoom::panBy(double du, double dv) {
    centreX_ -= du / factor_;
    centreY_ -= dv / factor_;
    keepInside();
}

void Zoom::setLimit(double limit) {
    limit_ = std::max(maximum, limit);
    if (factor_ > limit_) zoomAbout(0.5, 0.5, limit_);
}

void Zoom::reset() {
    // The assignment below would put limit_ back to maximum.
    const double limit = limit_;
    *this = Zoom();
    limit_ = limit;
}

void Zoom::keepInside() {
    // At factor 1 half is 0.5, which forces the centre to 0.5.
    const double half = 0.5 / factor_;
    centreX_ = std::clamp(centreX_, half, 1 - half);
    centreY_ = std::clamp(centreY_, half, 1 - half);
}

}  // namespace framepair
