#pragma once
// Edited copies of one barcode clip for the frame map, made once per test program with
// ffmpeg: each frame carries its index as a barcode, so which frame of one video shows
// which of the other is read from the pictures themselves.
#include <string>
#include <vector>

#include "Clips.h"

namespace maptest {

/// One pair: video 1 and video 2, and what was done to make them.
struct MapCase {
    std::string what;
    std::string video1, video2;
    /// Every frame must be right, not 99.5 %: a short edit where the picture is picked
    /// up (at the start, after a span only video 2 has), which the share would hide.
    bool exact = false;
};

/// The barcode clip all cases come from: 600 frames (20 s) of 320 x 180 at 30 frames/s.
const std::string& sourceClip();
/// The edited pairs: dropped, repeated, removed, inserted (in the middle and within the
/// first frames), late and early starts, other sizes, bit rates and brightness, a mix.
const std::vector<MapCase>& mapCases();
/// Clips that match nothing in the source, or have no picture to match.
struct BadClips {
    std::string unrelated, still, black;
};
const BadClips& badClips();

/// The barcode each frame of a video shows (-1 for a frame without one), read in order.
std::vector<int> barcodesOf(const std::string& path);

/// How well a map (a frame of video 2 for each of video 1, or -1) follows the pictures.
struct MapScore {
    int frames = 0;
    int right = 0;
    std::vector<int> wrong;              ///< every frame mapped wrong, in order
    std::vector<int> wrongFarFromEdits;  ///< wrong frames not next to an edit
    double share() const { return frames ? static_cast<double>(right) / frames : 0; }
};
/// A frame is right when it is mapped to a frame showing the same barcode, or to -1
/// when video 2 has no such frame.
MapScore scoreMap(const std::vector<int>& map, const std::vector<int>& codes1,
                  const std::vector<int>& codes2);

}  // namespace maptest
