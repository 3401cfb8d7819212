#pragma once

#include <string>

namespace hardening {

/// The inputs a user may put in front of the program, made once per build tree
/// (kept in its clip folder) and shared by the test programs. Each function
/// returns the path of its file; an empty path means it could not be made.
namespace files {

std::string goodClip();      ///< 60 frames of barcodes, 320 x 180, mp4
std::string zeroBytes();     ///< an empty .mp4
std::string textNamedMp4();  ///< a text file named .mp4
std::string truncatedMp4();  ///< 90 frames, index at the front, cut in the middle of a frame
std::string truncatedMkv();  ///< 90 frames of Matroska cut in the middle of a frame
std::string audioOnly();     ///< an .mp4 that holds one sine tone and no picture
std::string wideClip();      ///< 1600 x 120
std::string tallClip();      ///< 90 x 900
std::string onePixelClip();  ///< 1 x 1
std::string cinemaClip();    ///< 4096 x 2160, 4 frames
std::string oddSizeClip();   ///< 321 x 181
std::string oneFrameClip();  ///< a single frame
std::string noCountMkv();    ///< 60 frames; Matroska gives no frame count
std::string noCountTs();     ///< 60 frames of H.264 with B-frames in an MPEG transport stream
std::string noCountWebm();   ///< 60 frames of VP9 in WebM: no frame count
std::string rawStream();     ///< 60 frames of a bare H.264 stream: no container, no count, no times
std::string wrongCountAvi();  ///< 60 frames of AVI whose header claims 6000
std::string bulkyClip();      ///< 120 lossless keyframes, 320 x 180: more than a reader buffers

}  // namespace files

/// The bytes of a file ("" when it cannot be read).
std::string readWhole(const std::string& path);
bool writeWhole(const std::string& path, const std::string& bytes);

}  // namespace hardening
