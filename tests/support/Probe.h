#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

/// A rational number as ffprobe prints it ("30000/1001").
struct Rational {
    int64_t num = 0, den = 1;
};

/// What ffprobe says of a clip's video stream: its time base, its average frame
/// rate and the presentation timestamp of every frame it shows, in the order shown.
struct ProbedTimes {
    Rational timeBase, frameRate;
    std::vector<int64_t> pts;
};

/// Runs ffprobe on the clip's first video stream; nothing (and says why) when it fails.
std::optional<ProbedTimes> probeFrameTimes(const std::string& clip);

}  // namespace testsupport
