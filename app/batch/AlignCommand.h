#pragma once
#include <string>

namespace framepair {

/// `framepair --align VIDEO1 VIDEO2`: prints the offset line (or why there is none)
/// and returns the exit status: 0 when the search ran, 1 when a file cannot be read.
/// With `mapPath` (--map FILE): finds the frame map instead, writes it there (one
/// `frame1,frame2` line a frame of video 1) and prints its segments and a summary; 1 when
/// no map is found (the line says why) or FILE cannot be written (said before any work).
/// Opens no window. A progress line goes to standard error when it is a terminal.
int alignCommand(const std::string& video1, const std::string& video2,
                 const std::string& mapPath = "");

}  // namespace framepair
