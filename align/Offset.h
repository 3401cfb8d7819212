#pragma once
#include <atomic>
#include <string>

#include "align/Thumbnails.h"

namespace align {

/// How far and over how much of the videos the offset is looked for.
struct OffsetSettings {
    double searchSeconds = 10;    ///< offsets tried: up to this much either way
    double comparedSeconds = 30;  ///< of each video beyond the search range
    int fullFrames = 30;          ///< frames of video 1 compared in full to refine and measure
};

/// What the search found: video 1's frame k shows the same moment as video 2's
/// frame k + offset.
struct OffsetResult {
    enum class Outcome { found, noClearMatch, unreadable, cancelled };
    Outcome outcome = Outcome::noClearMatch;
    int offset = 0;
    double psnr = 0;  ///< luma PSNR (dB) of the full frames at `offset`
    int nextBestOffset = 0;
    double nextBestPsnr = 0;   ///< the same at the best offset that is not a neighbour
    std::string error;         ///< when unreadable: which video and why
    double searchSeconds = 0;  ///< how far either way the search looked

    /// The one line that tells the user the result.
    std::string line() const;
};

/// Finds the offset within ±searchSeconds (of video 1's frame rate) at which video 2
/// best matches video 1: small grey pictures of the first frames of both are compared at
/// every offset, then the full frames near the best one decide and are measured.
/// Returns early (cancelled) once `cancel` is true.
OffsetResult findOffset(const std::string& path1, const std::string& path2,
                        const std::atomic<bool>& cancel, const Progress& progress = {},
                        const OffsetSettings& settings = {});

}  // namespace align
