#pragma once
#include <string>

namespace framepair {

/// The file the frame numbers are exported to, in the working directory.
inline const std::string exportFileName = "frames.txt";

/// The two lines of the export: a header, then video 1, video 2 and the main
/// position in the stream's default number format ("120 -  118 - 120").
std::string frameNumbersText(float video1, float video2, float mainPosition);

/// Writes frameNumbersText to the file and honours what the user set on it: a
/// symbolic link is followed and the file it names is written; a file keeps its
/// mode, owner and other names; a write-protected file (or one the user may not
/// write) is not written. A new file, or a plain file of the user's own, is
/// replaced whole (a temporary file beside it renamed over it, with its mode),
/// so it is never half written. False, with the reason in error, when nothing
/// or not all was written.
bool writeFrameNumbers(const std::string& path, float video1, float video2, float mainPosition,
                       std::string& error);

}  // namespace framepair
