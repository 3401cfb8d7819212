/*
 * Lists the video folder's entries in a repeatable order and words the message for when there are
 * too few.
 */
#include "app/files/VideoFolder.h"

#include <algorithm>

#include "kit/DataPath.h"

namespace framepair {

std::vector<std::string> listVideoFolder() {
    std::vector<std::string> entries = kit::listDirectory(videoFolder);
    // Plain byte comparison: "10.mp4" comes before "2.mp4", and "B.mp4" before "a.mp4".
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string notEnoughVideosMessage() {
    return "Two videos are needed: put two video files into " + kit::dataPath(videoFolder) +
           "/ or name them on the command line (framepair VIDEO1 VIDEO2).";
}

}  // namespace framepair
