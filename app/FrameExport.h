#pragma once
#include <string>

namespace framepair {

/// The file the frame numbers are exported to, in the working directory.
inline const std::string exportFileName = "frames.txt";

/// The two lines of the export: a header, then video 1, video 2 and the main
/// position in the stream's default number format ("120 -  118 - 120").
std::string frameNumbersText(float video1, float video2, float mainPosition);

/// Replaces the file with frameNumbersText as a whole: the text goes to a
/// temporary file beside it, which is then renamed over it, so the file is never
/// half written. False, with the reason in error, when that failed.
bool writeFrameNumbers(const std::string& path, float video1, float video2, float mainPosition,
                       std::string& error);

}  // namespace framepair
