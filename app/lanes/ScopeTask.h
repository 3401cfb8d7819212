#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include <opencv2/core/mat.hpp>

#include "video/FrameRef.h"
#include "video/Orientation.h"
#include "video/Scope.h"
#include "video/VideoSource.h"

namespace framepair {

/// One video's scope, made from its decoded frame on a helper thread of the lane's own
/// (like its read-ahead), so the frame loop only hands a frame over and shows the last
/// scope made. The helper makes the latest scope asked for and passes over those asked
/// for in between. A frame the lane shows from a picture kept for stepping back comes
/// without its decoded frame: the helper then decodes it from the file with a source of
/// its own (which keeps the frames before it, so the next steps back cost little).
class ScopeTask {
public:
    /// What a scope is made of.
    struct Request {
        video::FrameRef frame;  ///< the frame shown, as decoded (empty: decoded from `path`)
        std::string path;       ///< the video's file
        video::Orientation orientation;
        int frameIndex = -1;
        video::ScopeKind kind = video::ScopeKind::waveform;
        cv::Rect crop;       ///< the part shown, in pixels of the turned frame (empty: all of it)
        cv::Size shownSize;  ///< the size the scope is drawn at
        bool sameAs(const Request& other) const;
    };
    /// A scope made (the filter's own output, and its picture at the size it is drawn
    /// at), or why none could be.
    struct Made {
        video::FrameRef scope;
        /// Blue, green, red and an unused fourth byte, as the video frames: the software
        /// renderer draws such a picture on its plain-copy path, a three-byte one through
        /// its general pixel code at several times the cost.
        cv::Mat shown;
        int frameIndex = -1;
        video::ScopeKind kind = video::ScopeKind::waveform;
        std::string error;
    };

    ScopeTask() = default;
    ~ScopeTask();
    ScopeTask(const ScopeTask&) = delete;
    ScopeTask& operator=(const ScopeTask&) = delete;

    /// Asks for a scope, in place of one asked for and not begun yet; asking again for
    /// the one asked last does nothing. The helper starts with the first request.
    void request(Request request);
    /// A scope asked for is not made yet.
    bool pending() const;
    /// Waits until the scope asked for last is made, at most `limit`; false on time-out.
    bool waitUntilMade(std::chrono::milliseconds limit);
    /// Moves out the last scope made when it is new since the last call.
    bool takeMade(Made& made);
    /// Ends the helper and lets go of every frame held.
    void stop();

private:
    void run();
    /// The frame asked for, decoded by the helper's own source.
    static video::FrameRef decodeOwn(video::VideoSource& own, const Request& request);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Request wanted_;
    std::uint64_t wantedSerial_ = 0, takenSerial_ = 0, madeSerial_ = 0, handedSerial_ = 0;
    Made made_;
    bool stopping_ = false;
    std::thread helper_;
};

}  // namespace framepair
