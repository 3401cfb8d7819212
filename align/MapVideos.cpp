/*
 * Reads video 2 on a second thread while the calling thread reads video 1, then passes both sets
 * of signatures to the frame alignment unless the job was cancelled or a read failed.
 */
#include "align/MapVideos.h"

#include <future>

namespace align {

FrameMap mapVideos(const std::string& path1, const std::string& path2,
                   const std::atomic<bool>& cancel, const Progress& progress) {
    // Video 1's reading tells the progress: both have about as many frames to read.
    auto reading2 = std::async(std::launch::async, [&] { return readSignatures(path2, cancel); });
    const Signatures video1 = readSignatures(path1, cancel, [&](double share) {
        // The last tenth is left for the wait for video 2 and the mapping: a share of 0.5 reports
        // 0.45.
        if (progress) progress(0.9 * share);
    });
    const Signatures video2 = reading2.get();
    FrameMap map;
    // Tested before the errors, so that a cancelled job is reported as cancelled even if a read
    // also left an error.
    if (cancel) {
        map.outcome = FrameMap::Outcome::cancelled;
        return map;
    }
    const Signatures* read[] = {&video1, &video2};
    const std::string* paths[] = {&path1, &path2};
    // When both reads failed, only video 1 is named.
    for (int i = 0; i < 2; ++i) {
        if (read[i]->error.empty()) continue;
        map.outcome = FrameMap::Outcome::unreadable;
        map.message = "cannot read video " + std::to_string(i + 1) + " (" + *paths[i] +
                      "): " + read[i]->error;
        return map;
    }
    map = mapFrames(video1, video2, &cancel);
    if (progress) progress(1.0);
    return map;
}

}  // namespace align
