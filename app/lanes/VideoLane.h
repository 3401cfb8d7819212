#pragma once
#include <future>
#include <memory>
#include <optional>
#include <string>

#include <opencv2/core/mat.hpp>

#include "align/FrameMap.h"
#include "app/lanes/ReadAhead.h"
#include "app/lanes/ScopeTask.h"
#include "kit/Image.h"
#include "kit/Rectangle.h"
#include "video/VideoSource.h"

namespace gui {
class Canvas;
class Slider;
}  // namespace gui

namespace framepair {

/// Where a lane stands against video 1 while it is not shown: its frame is video 1's
/// plus `offset`. Kept per lane, so each rendition keeps its own alignment.
struct LaneAlignment {
    int offset = 0;
};

/// Everything the player keeps for one video: the file, the frames read ahead, the
/// picture shown, and the panel with its play toggle and slider. The slider's value is
/// the lane's position; shownFrame() reads it as a frame. Video 2 is one of several
/// lanes (the renditions), one shown at a time.
struct VideoLane {
    /// `number` is 1 or 2: it names the lane's controls ("VIDEO 1: ").
    explicit VideoLane(int number);
    ~VideoLane();
    VideoLane(const VideoLane&) = delete;
    VideoLane& operator=(const VideoLane&) = delete;

    const int number;
    std::unique_ptr<gui::Canvas> panel;
    gui::Slider* slider = nullptr;  ///< owned by panel
    bool playing = false;           ///< playing alone, with its own toggle
    int frameCount = 0;
    bool frameCountFinal = false;  ///< frameCount is the source's final count
    std::string filePath;          ///< the file opened, as it was named
    video::VideoSource source;
    /// Main play's next frames, read while the window draws (after the source:
    /// a read under way ends before the source goes).
    ReadAhead readAhead;
    cv::Mat decodedFrame;
    kit::Image picture;
    kit::Rectangle placed;  ///< where the picture is drawn
    /// Video 2's frame map against video 1 ("o" on an edited pair): which frame the lane
    /// shows with each of video 1's. Null: the lane keeps a plain offset.
    std::shared_ptr<const align::FrameMap> frameMap;
    int fittedWidth = 0, fittedHeight = 0;  ///< the size frames are shrunk to
    /// Video 2's lanes: where this one stands against video 1 while another is shown.
    LaneAlignment alignment;
    bool everOpened = false;  ///< opened once: its frame count and panel exist
    /// The frame decodedFrame holds and the source stands after (-1: not known), set by a
    /// prefetch; and the prefetch under way.
    int prefetchedFrame = -1;
    std::future<bool> prefetching;
    bool toneMappingFailureTold = false;  ///< since the file opened or the curve changed

    // The scope of the frame shown ("g"), made on the lane's own helper.
    std::optional<video::ScopeKind> scopeKind;  ///< the scope shown (none: off)
    cv::Rect scopeCrop;  ///< the part of the frame it describes (empty: the whole)
    /// The frame shown as decoded, while a scope is shown (empty when it was shown from a
    /// picture kept for stepping back: the scope's helper then decodes it itself).
    video::FrameRef shownAsDecoded;
    ScopeTask scope;             ///< after the source: stops before it goes
    kit::Rectangle scopePlaced;  ///< where the scope is drawn
    video::FrameRef scopeMade;   ///< the last scope made: the filter's own output
    kit::Image scopePicture;     ///< its picture, at the size it is drawn at

    /// The names of the lane's play toggle and slider.
    std::string playToggleName() const;
    std::string sliderName() const;

    /// The frame the slider stands for (a dragged 60.4 is frame 60).
    int shownFrame() const;
    /// The picture's width over its height as a player shows it (turned, its pixels'
    /// shape applied); 0 when the source has no picture.
    double proportions() const;

    /// Opens the file, delivering frames in the layout the renderer uploads
    /// fastest and keeping `framesReadAhead` beyond the frame shown.
    /// HDR video is tone-mapped with `curve`; absurd light metadata is said in a line.
    bool open(const std::string& path, int framesReadAhead,
              video::ToneCurve curve = video::ToneCurve::none);
    /// Makes the pictures of HDR video with `curve` from now on (the frame shown included).
    void setToneCurve(video::ToneCurve curve);
    /// "HDR PQ, mobius" for HDR video ("HDR HLG, not tone mapped" without a curve); "" for
    /// standard range.
    std::string hdrLabel() const;
    /// Reads frame 0 into decodedFrame (upload() shows it).
    void readFirstFrame();
    /// Shows the given frame; a frame that cannot be read leaves the last
    /// picture and says so.
    void seek(int frameIndex);
    /// seek() without a word: false when the frame cannot be read (for seeks of both
    /// lanes at once, which speak afterwards).
    bool seekQuietly(int frameIndex);
    /// Reads frames larger than this shrunk to it (the size they are shown at);
    /// true when that size changed. 0 by 0: the frames' full size.
    bool fitPicture(int width, int height);
    /// Converts the frame shown again (at a new size). A frame that cannot be
    /// read again keeps its picture quietly: its failure was told when it was sought.
    void convertAgain();
    /// One update of playing alone: `step` frames on, converting only the last.
    void playAlone(int step);
    /// Takes the source's final frame count once it is known; true when the
    /// count changed (the slider's maximum follows).
    bool adoptFinalCount();
    /// Shows decodedFrame.
    void upload();
    /// Shows this scope of the frames shown (none: no scope). The frames shown are held
    /// as decoded while a scope is shown.
    void showScope(std::optional<video::ScopeKind> kind);
    /// Asks the helper for the scope of the frame shown (nothing while none is shown):
    /// a frame sought asks at once, so its scope is made while the other video decodes.
    void requestScope();
    /// Reads the frame to show into decodedFrame (and, while a scope is shown, holds it
    /// as decoded, and with `askForScope` asks for its scope as soon as it is decoded);
    /// false when it cannot be read.
    bool readShownFrame(bool askForScope = false);
    /// Drops everything that holds the file open.
    void release();

    /// Another rendition takes this lane's place: it remembers its offset against video 1
    /// (showing `video1Frame`), stops reading ahead, keeps only its frame shown, and its
    /// panel goes out of sight and reach.
    void hide(int video1Frame);
    /// Back in sight: its panel shows, it keeps recent frames for stepping back again, and
    /// it shows its frame at its offset from video 1's `video1Frame` (as far as it has one).
    void showAt(int video1Frame);
    /// Closes the file to stay within the memory bound; the count, offset and panel stay,
    /// and open() with the same path picks it up again.
    void close();
    /// While hidden: seeks and reads `frame` on a thread of its own, so that showing it
    /// there again costs nothing. Returns at once; does nothing while another is under way.
    void prefetch(int frame);
    /// Waits for a prefetch under way: afterwards the source may be used.
    void settle();
};

}  // namespace framepair
