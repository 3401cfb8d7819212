/*
 * Formats a decibel figure with snprintf at the requested precision, catching either infinity
 * beforehand.
 */
#include "metrics/Decibels.h"

#include <cmath>
#include <cstdio>

namespace metrics {

std::string decibelText(double value, int decimals) {
    if (std::isinf(value)) return "inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace metrics
