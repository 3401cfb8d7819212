#pragma once

#include <string>

namespace metrics {

// A PSNR as the program writes it: the value with this many decimals, "inf" for equal
// pictures (infinity). No unit: each output adds its own.
std::string decibelText(double value, int decimals);

}  // namespace metrics
