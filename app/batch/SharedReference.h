#pragma once
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "video/Planes.h"
#include "video/VideoSource.h"

namespace framepair {

/// The reference's frames decoded once for every rendition measured against it, on a
/// thread of its own, a little ahead of the slowest rendition. Each rendition (a reader)
/// takes the frames it needs in increasing order; a frame goes once every reader has
/// passed it.
class SharedReference {
public:
    ~SharedReference();

    /// False when the file cannot be read; error() then says why.
    bool open(const std::string& path);
    const std::string& error() const { return error_; }
    /// What opening the file had to say ("" when nothing).
    std::string notice() const { return source_.openNotice(); }
    int frameCount() const { return source_.finalFrameCount(); }
    double frameRate() const { return source_.frameRate(); }

    /// Starts decoding for readers that each read the frames [first, end) of their range.
    void start(const std::vector<std::pair<int, int>>& ranges);
    /// Frame `frame` for reader `reader`: its planes, or null when it cannot be decoded.
    /// Waits for it. Frames before it are the reader's no more.
    std::shared_ptr<const video::Planes> frame(int reader, int frame);
    /// The reader needs no more frames.
    void finished(int reader);

private:
    void decode(int first, int end);
    /// The frame below which every reader has passed (under mutex_).
    int lowestNeeded() const;

    // Frames decoded ahead of the slowest reader at most: their planes are all held.
    static constexpr int kFramesAhead = 24;

    video::VideoSource source_;
    std::string error_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, std::shared_ptr<const video::Planes>> frames_;  ///< null: not decodable
    std::vector<int> positions_;  ///< each reader's next frame; INT_MAX once finished
    int decoded_ = 0;             ///< frames below it are decoded (or were)
    bool stopping_ = false;
    std::thread decoder_;
};

}  // namespace framepair
