#pragma once
#include <string>

namespace framepair {

/// `framepair --align VIDEO1 VIDEO2`: prints the offset line (or why there is none)
/// and returns the exit status: 0 when the search ran, 1 when a file cannot be read.
/// Opens no window. A progress line goes to standard error when it is a terminal.
int alignCommand(const std::string& video1, const std::string& video2);

}  // namespace framepair
