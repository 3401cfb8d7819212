#pragma once
#include <string>
#include <vector>

namespace framepair {

/// One playback speed: its label on the speed panel, the frames an update
/// moves a video by, and the frame loop's rate as a share of the base rate.
struct Speed {
    std::string label;
    int framesPerStep;
    double rateFactor;
};

/// The speeds, slowest first: the speed panel, its keys, the help and the
/// README all follow this one list.
const std::vector<Speed>& speeds();

/// The speed with this label; nullptr when there is none.
const Speed* findSpeed(const std::string& label);

/// The label of the next speed in `direction` (+1 faster, -1 slower), staying
/// at either end; an unknown label is returned unchanged.
std::string neighbourSpeed(const std::string& label, int direction);

/// The most frames an update moves a video by (at the highest speed).
int largestSpeedStep();

/// What the speeds do, in one sentence, for a base rate of `baseRate` updates a second.
std::string speedsText(int baseRate);

}  // namespace framepair
