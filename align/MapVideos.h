#pragma once
#include <atomic>
#include <string>

#include "align/FrameMap.h"

namespace align {

/// Reads both files once, in order, each on its own thread, as signatures, and maps
/// video 1's frames onto video 2's. Unreadable: `message` says which file and why.
FrameMap mapVideos(const std::string& path1, const std::string& path2,
                   const std::atomic<bool>& cancel, const Progress& progress = {});

}  // namespace align
