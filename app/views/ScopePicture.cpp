#include "app/views/ScopePicture.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace framepair {

namespace {

// Each of `rows` new rows the brightest of the old rows it covers.
cv::Mat brightestRows(const cv::Mat& picture, int rows) {
    cv::Mat out(rows, picture.cols, picture.type());
    for (int y = 0; y < rows; ++y) {
        const int first = static_cast<int>(static_cast<long>(y) * picture.rows / rows);
        const int end =
            std::max(first + 1, static_cast<int>(static_cast<long>(y + 1) * picture.rows / rows));
        cv::Mat row = out.row(y);
        picture.row(first).copyTo(row);
        for (int from = first + 1; from < end; ++from) cv::max(row, picture.row(from), row);
    }
    return out;
}

}  // namespace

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
    // A scope is thin bright traces on black: averaged, a trace one pixel wide would fade
    // to a few grey levels; the brightest pixel of each block keeps it.
    if (size.height < out.rows) out = brightestRows(out, size.height);
    if (size.width < out.cols) {
        const cv::Mat across = brightestRows(out.t(), size.width);
        out = across.t();
    }
    if (out.size() != size) cv::resize(out, out, size, 0, 0, cv::INTER_NEAREST);
    return out.data == scope.data ? out.clone() : out;
}

}  // namespace framepair
