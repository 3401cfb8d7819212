#pragma once
#include <ostream>
#include <string>

namespace framepair {

/// What `framepair --metrics A B` measures and where it writes.
struct MetricsBatchRequest {
    std::string video1, video2;
    int offset = 0;             ///< video 1 frame k is measured against video 2 frame k + offset
    std::string csvPath;        ///< the per-pair lines go there; empty: to `out`
    bool showProgress = false;  ///< a progress line on `err`, rewritten in place
    /// A frame map (`framepair --align --map`): only its pairs are measured, `offset` unused.
    std::string mapPath = "";
};

/// Measures every frame pair of the two videos without a window: one CSV line per pair
/// (frame of video 1, frame of video 2, PSNR Y, PSNR, SSIM), then a summary on `out`.
/// Returns the exit status: 0 done, 1 a file cannot be read or written, 2 the request
/// cannot be met (no pairs at that offset, the CSV file is one of the videos).
int runMetricsBatch(const MetricsBatchRequest& request, std::ostream& out, std::ostream& err);

}  // namespace framepair
