/*
 * Fits a scope into its place on whole pixels, centring a square for the vectorscope.
 */
#include "app/views/ScopePicture.h"

#include <algorithm>
#include <cmath>

namespace framepair {

kit::Rectangle scopeRectangle(video::ScopeKind kind, const kit::Rectangle& place) {
    kit::Rectangle whole{std::round(place.x), std::round(place.y), std::floor(place.width),
                         std::floor(place.height)};
    if (kind != video::ScopeKind::vectorscope) return whole;
    const float side = std::min(whole.width, whole.height);
    // A 301 by 200 place gives side 200 and an x offset of floor(50.5) = 50.
    return {whole.x + std::floor((whole.width - side) / 2),
            whole.y + std::floor((whole.height - side) / 2), side, side};
}

}  // namespace framepair
