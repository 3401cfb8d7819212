#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace framepair {

/// What `framepair --metrics REFERENCE RENDITION...` measures and where it writes.
struct MetricsBatchRequest {
    std::string video1, video2;  ///< the reference and the first rendition
    int offset = 0;              ///< video 1 frame k is measured against video 2 frame k + offset
    std::string csvPath;         ///< the per-pair lines go there; empty: to `out`
    bool showProgress = false;   ///< a progress line on `err`, rewritten in place
    /// A frame map (`framepair --align --map`): only its pairs are measured, `offset` unused
    /// (one rendition only).
    std::string mapPath = "";
    std::vector<std::string> moreRenditions = {};  ///< the renditions after video2
    /// One offset per rendition (video2 first); empty: `offset` for every rendition.
    std::vector<int> offsets = {};
    std::string reportPath = {};  ///< the HTML report goes there; empty: none
};

/// Measures every frame pair of each rendition against the reference without a window,
/// the renditions in parallel: one CSV line per pair (frame of video 1, frame of video 2,
/// PSNR Y, PSNR, SSIM; with several renditions first the rendition's name), then a summary
/// on `out` (a block per rendition with several). Returns the exit status: 0 done, 1 a file
/// cannot be read or written (with several renditions: the others are measured), 2 the
/// request cannot be met (no pairs at that offset, an output is one of the videos).
int runMetricsBatch(const MetricsBatchRequest& request, std::ostream& out, std::ostream& err);

}  // namespace framepair
