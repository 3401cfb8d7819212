#pragma once
#include <string>
#include <vector>

namespace framepair {

/// One control or key and what it does. This one table feeds the help picture,
/// `--help` and the README, so the three never disagree.
struct ControlHelp {
    std::string control;  ///< what the user works: a key, a button, a slider
    std::string action;   ///< what it does
};

/// The keys, in the order they are shown.
const std::vector<ControlHelp>& keyHelp();
/// The on-screen controls, in the order they are shown.
const std::vector<ControlHelp>& controlHelp();

/// One line saying what the program is for.
const std::string& purposeText();

/// The keys and controls as aligned plain-text lines (for --help and the README).
std::string helpTable();

}  // namespace framepair
