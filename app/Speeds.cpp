/*
 * Keeps the playback speeds in one fixed table and derives everything else from it: lookup by
 * label, the step to a slower or faster neighbour, the largest frame step and the help sentence.
 * The table's order carries meaning, since neighbourSpeed moves by index and speedsText lists its
 * labels and steps in table order.
 */
#include "app/Speeds.h"

#include <algorithm>

namespace framepair {

const std::vector<Speed>& speeds() {
    // Speeds below 1 slow the frame loop down; speeds above 1 keep the base rate
    // and step several frames per update.
    static const std::vector<Speed> list = {
        {"0.25x", 1, 0.25}, {"0.5x", 1, 0.5}, {"1.0x", 1, 1.0}, {"2.0x", 2, 1.0},
        {"3.0x", 3, 1.0},   {"5.0x", 5, 1.0}, {"8.0x", 8, 1.0}, {"10.0x", 10, 1.0},
    };
    return list;
}

// The pointer leads into the static table, so it stays valid until the program ends and the caller
// must not free it.
const Speed* findSpeed(const std::string& label) {
    for (const Speed& speed : speeds())
        if (speed.label == label) return &speed;
    return nullptr;
}

std::string neighbourSpeed(const std::string& label, int direction) {
    const std::vector<Speed>& list = speeds();
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count; ++i) {
        if (label != list[i].label) continue;
        // The clamp holds the index inside the table: "10.0x" is entry 7, so +1 gives 8, which is
        // brought back to 7 and returns "10.0x" again.
        return list[std::clamp(i + direction, 0, count - 1)].label;
    }
    return label;
}

int largestSpeedStep() {
    int largest = 1;
    for (const Speed& speed : speeds()) largest = std::max(largest, speed.framesPerStep);
    return largest;
}

namespace {

// "a", "a and b", "a, b or c": the items joined as a sentence does.
std::string joined(const std::vector<std::string>& items, const std::string& last) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " " + last + " " : ", ";
        out += items[i];
    }
    return out;
}

}  // namespace

// Rates are cut to whole numbers: with a base rate of 30, 0.25x reads as 7 (from 7.5) and 0.5x as
// 15. "1.0x" meets neither condition, so the sentence leaves it out.
std::string speedsText(int baseRate) {
    std::vector<std::string> slowLabels, slowRates, fastSteps;
    std::string firstFast;
    for (const Speed& speed : speeds()) {
        if (speed.rateFactor < 1) {
            slowLabels.push_back(speed.label);
            slowRates.push_back(std::to_string(static_cast<int>(baseRate * speed.rateFactor)));
        } else if (speed.framesPerStep > 1) {
            if (firstFast.empty()) firstFast = speed.label;
            fastSteps.push_back(std::to_string(speed.framesPerStep));
        }
    }
    return "Speeds " + joined(slowLabels, "and") + " slow the frame loop down (" +
           joined(slowRates, "and") + " updates a second); from " + firstFast +
           " up every update steps " + joined(fastSteps, "or") + " frames at " +
           std::to_string(baseRate) + " updates a second.";
}

}  // namespace framepair
