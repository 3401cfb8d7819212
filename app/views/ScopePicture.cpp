#include "app/views/ScopePicture.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace framepair {

kit::Rectangle scopeRectangle(video::ScopeKind kind, const kit::Rectangle& place) {
    kit::Rectangle whole{std::round(place.x), std::round(place.y), std::floor(place.width),
                         std::floor(place.height)};
    if (kind != video::ScopeKind::vectorscope) return whole;
    const float side = std::min(whole.width, whole.height);
    return {whole.x + std::floor((whole.width - side) / 2),
            whole.y + std::floor((whole.height - side) / 2), side, side};
}

cv::Mat scopeAtSize(const cv::Mat& scope, cv::Size size) {
    if (scope.empty() || size.width <= 0 || size.height <= 0) return {};
    cv::Mat out = scope;
    if (size.width < out.cols) cv::resize(out, out, {size.width, out.rows}, 0, 0, cv::INTER_AREA);
    if (size.height < out.rows) cv::resize(out, out, {out.cols, size.height}, 0, 0, cv::INTER_AREA);
    if (out.size() != size) cv::resize(out, out, size, 0, 0, cv::INTER_NEAREST);
    return out.data == scope.data ? out.clone() : out;
}

}  // namespace framepair
