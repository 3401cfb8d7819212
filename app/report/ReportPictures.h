#pragma once
#include <string>
#include <vector>

#include "app/report/QualityRecord.h"

namespace framepair {

/// The pictures of one pair as a report shows them: PNG files' bytes.
struct PairPictures {
    int frame1 = 0, frame2 = 0;
    double psnr = 0;
    std::string reference, rendition, difference;  ///< empty where a frame cannot be read
};

/// The pairs' pictures, at most `width` pixels wide: the reference's frame, the
/// rendition's shrunk or grown to the same size, and their difference amplified four times
/// (black where they agree). Each file is read again from the frames the pairs name.
std::vector<PairPictures> pairPictures(const std::string& referencePath,
                                       const std::string& renditionPath,
                                       const std::vector<MeasuredPair>& pairs, int width = 320);

}  // namespace framepair
