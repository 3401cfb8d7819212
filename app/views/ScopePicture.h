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

}  // namespace framepair
