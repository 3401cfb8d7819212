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
inline float frameTolerance(float sliderValue) {
    return std::max(1e-4f, std::fabs(sliderValue) * 8 * FLT_EPSILON);
}

inline int frameAt(float sliderValue) {
    const float tolerance = frameTolerance(sliderValue);
    return static_cast<int>(sliderValue + (sliderValue < 0 ? -tolerance : tolerance));
}

/// The slider value `frames` whole frames on from `sliderValue`, keeping its fraction of
/// a frame: the frame it names is exactly `frames` on. A value within the tolerance of a
/// whole frame (a click can leave 1.9999, which names frame 1) could otherwise come
/// back from the slider naming one frame more or less after the addition; the result is
/// kept well inside the stretch of values that name its frame.
inline float movedByFrames(float sliderValue, int frames) {
    const int frame = frameAt(sliderValue) + frames;
    const float moved = sliderValue + static_cast<float>(frames);
    const float margin = 2 * frameTolerance(moved);
    if (margin >= 0.5f) return static_cast<float>(frame);  // too large for fractions to count
    return std::clamp(moved, static_cast<float>(frame), static_cast<float>(frame + 1) - margin);
}

}  // namespace framepair
