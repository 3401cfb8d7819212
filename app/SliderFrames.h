#pragma once
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace framepair {

/// The frame index a slider value stands for: the value truncated toward zero.
///
/// A slider keeps its position normalised to 0..1, so setting 99 on a slider of
/// 100 frames reads back as 98.99999 or 99.00001. Plain truncation would then
/// name the frame before the one asked for; a tolerance of a few float steps
/// keeps whole numbers whole while a dragged 60.4 still means frame 60.
inline int frameAt(float sliderValue) {
    const float tolerance = std::max(1e-4f, std::fabs(sliderValue) * 8 * FLT_EPSILON);
    return static_cast<int>(sliderValue + (sliderValue < 0 ? -tolerance : tolerance));
}

}  // namespace framepair
