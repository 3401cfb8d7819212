/*
 * Linear mapping between two ranges, used by Slider to convert between range units and a 0 to 1
 * position.
 */
#include "gui/Types.h"

#include <cfloat>
#include <cmath>

namespace gui {

float mapLinear(float value, float inputMin, float inputMax, float outputMin, float outputMax,
                bool clamp) {
    const float inputRange = std::fabs(inputMax - inputMin);
    if (inputRange < FLT_EPSILON) return outputMin;

    const float r =
        (value - inputMin) / (inputMax - inputMin) * (outputMax - outputMin) + outputMin;
    if (!clamp) return r;

    // For a reversed output such as 10 to 0, outputMax is the lower bound, so the comparisons
    // swap.
    if (outputMax >= outputMin) {
        if (r > outputMax) return outputMax;
        if (r < outputMin) return outputMin;
    } else {
        if (r < outputMax) return outputMax;
        if (r > outputMin) return outputMin;
    }
    return r;
}

}  // namespace gui
