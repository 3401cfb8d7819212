#pragma once
#include <opencv2/core/mat.hpp>

#include "kit/Rectangle.h"
#include "video/Scope.h"

namespace framepair {

/// The part of a scope place a scope takes: all of it for the waveform and the
/// histogram (position or level across, level or count up, each axis scaled to the
/// place), the largest centred square for the vectorscope (its two colour axes keep one
/// scale). On whole pixels.
kit::Rectangle scopeRectangle(video::ScopeKind kind, const kit::Rectangle& place);

/// A scope made at the filter's own size, resampled to `size`: on an axis where it is
/// shrunk each pixel the brightest of those it covers (a thin trace stays as bright), on
/// an axis where it is enlarged each pixel repeated (nearest, never blurred).
cv::Mat scopeAtSize(const cv::Mat& scope, cv::Size size);

}  // namespace framepair
