#pragma once
#include <array>
#include <map>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/measuring/AlignTask.h"
#include "app/player/Layout.h"
#include "app/lanes/TimeSync.h"
#include "app/measuring/MetricsReadout.h"
#include "app/measuring/QualityStrip.h"
#include "app/lanes/VideoLane.h"
#include "app/player/WindowTitle.h"
#include "app/report/QualityRecord.h"
#include "app/views/Views.h"
#include "gui/EventArgs.h"
#include "kit/App.h"
#include "kit/Image.h"

namespace kit {
class TrueTypeFont;
}  // namespace kit

namespace gui {
class Canvas;
class Image;
class Radio;
class Slider;
class Spacer;
}  // namespace gui

namespace framepair {

/// Where the two videos come from, and where to start them.
struct VideoChoice {
    std::string path1, path2;  ///< empty: the first two entries of data/video/
    std::optional<std::pair<int, int>> startFrames;
    ViewStart views = {};     ///< the view, wipe divider and zoom to start with
    bool timeLocked = false;  ///< start with the main timeline moving in time
    /// How HDR video (PQ, HLG) is brought to the screen's standard range.
    video::ToneCurve toneCurve = video::kDefaultToneCurve;
    std::optional<video::ScopeKind> scopes = std::nullopt;  ///< to start with (none: no scopes)
    /// Zoomed, the scopes describe the whole frame, not the part shown ("G" switches).
    bool scopesOfWholeFrame = false;
    /// Renditions after the one in path2: video 2 shows one of them at a time.
    std::vector<std::string> morePaths = {};
};

/// The comparison player: two videos side by side, a panel with a play toggle
/// and a position slider under each, a main panel whose play toggle and time
/// slider drive both videos by the same number of frames, a speed choice, an
/// about overlay and the frame-number export. Each video is a lane (VideoLane);
/// whatever is done to a video is done once per lane.
///
/// Its work is split over several files: setup and drawing (ComparisonApp.cpp),
/// the panels (Panels.cpp), the playback clock (Playback.cpp), the reaction to
/// the controls (ControlEvents.cpp) and the keys and shutdown (Keys.cpp).
class ComparisonApp : public kit::App {
public:
    explicit ComparisonApp(VideoChoice choice = {});
    ~ComparisonApp() override;

    void setup() override;
    void update() override;
    void draw() override;
    void exit() override;
    void keyPressed(int key) override;
    void dragEvent(kit::DragInfo info) override;
    void gotMessage(kit::Message message) override;
    /// Something plays, or a frame count or frame times still being made will change
    /// the sliders or the window title.
    // The pointer over the pictures: zoom, pan, the wipe's divider (ViewInput.cpp).
    void mouseMoved(int x, int y) override;
    void mousePressed(int x, int y, int button) override;
    void mouseDragged(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    void mouseScrolled(int x, int y, int steps) override;
    /// Something plays, or a frame count that is still being made will change the sliders.
    bool isAnimating() const override;

    /// The one change handler of all six panels.
    void onControlEvent(gui::EventArgs& event);

    /// Whether setup found two videos to compare; false means the program cannot go on.
    bool hasVideos() const { return videosFound; }

    // Read access for tests and the snapshot tooling.
    const VideoLane& getVideo1() const { return video1; }
    /// Video 2: the rendition shown.
    const VideoLane& getVideo2() const { return video2(); }
    /// The renditions video 2 shows one at a time (one with two files).
    int renditionCount() const { return static_cast<int>(renditions.size()); }
    /// The rendition shown, counted from 1.
    int shownRenditionNumber() const { return static_cast<int>(shownRendition) + 1; }
    const VideoLane& getRendition(int number) const { return *renditions.at(number - 1); }
    /// Shows the rendition of that number (from 1) as video 2: video 1 stays, the
    /// rendition shows its frame at its own offset. False when there is none or it cannot
    /// be opened (said in one line).
    bool showRendition(int number);
    /// The renditions kept open at most, the one shown among them: switching back to one
    /// of them shows its frame without opening the file again.
    static constexpr int kOpenRenditions = 3;
    gui::Slider* getTimeSlider() const { return timeSlider; }
    gui::Canvas* panel(const std::string& which) const;
    bool isMainPlaying() const { return mainPlaying; }
    int getSpeedStep() const { return speedStep; }
    float getMainPosition() const { return mainPosition; }
    float getDisplayWidth() const { return displayWidth; }
    float getDisplayHeight() const { return displayHeight; }
    int getMaxFrameCount() const { return maxFrameCount; }
    bool isPaddingShown() const { return paddingShown; }
    bool isTimeLocked() const { return timeSync.isOn(); }
    /// Video 2 follows a frame map (found by "o" on an edited pair).
    bool isMapped() const { return video2().frameMap != nullptr; }
    bool isAligning() const { return alignTask.running(); }

    /// Time-locked play: the main timeline moves in time and each video shows
    /// its frame at that time plus its offset; off, both move by frames.
    void setTimeLocked(bool on);
    /// The tone curve of HDR video ("c" cycles them); the pictures shown are made again.
    void setToneCurve(video::ToneCurve curve);
    video::ToneCurve getToneCurve() const { return choice.toneCurve; }
    const PictureViews& getViews() const { return views; }
    const ViewPlaces& getViewPlaces() const { return viewPlaces; }
    bool isMetricsShown() const { return metricsShown; }
    /// The scopes shown under the pictures ("g"); none while they are off.
    std::optional<video::ScopeKind> scopesShown() const { return scopeKind; }
    /// Shows these scopes of both videos (or none).
    void setScopes(std::optional<video::ScopeKind> kind);
    /// The part of the lane's frame its scope describes, in pixels of the frame as shown:
    /// zoomed, the part shown (unless "G" asked for the whole frame); otherwise empty (the
    /// whole frame).
    cv::Rect scopeCrop(const VideoLane& lane) const;
    /// "G": zoomed, the scopes describe the whole frame (true) or the part shown.
    bool scopesOfWholeFrame() const { return choice.scopesOfWholeFrame; }
    /// The name drawn in each scope's corner: its kind and, zoomed or with "G", what part
    /// of the frame it describes.
    std::string scopeLabel() const;
    /// The PSNR and SSIM of the frames shown (nullptr until "m" first shows them).
    const MetricsReadout* getReadout() const { return readout.get(); }
    /// The PSNR along the main timeline (nullptr until "m" first shows it).
    const QualityStrip* getStrip() const { return strip.get(); }
    /// Where the strip is drawn: just above the time slider's track, as wide.
    kit::Rectangle stripPlace() const;

private:
    // Both lanes shown, for what is done to each video in turn.
    std::array<VideoLane*, 2> lanes() { return {&video1, &video2()}; }
    VideoLane& video2() { return *renditions[shownRendition]; }
    const VideoLane& video2() const { return *renditions[shownRendition]; }
    /// Opens a rendition not open now: its first frame, and the first time its count
    /// and panel.
    bool openRendition(VideoLane& lane);
    /// The lane's panel: its play toggle and slider, under its picture.
    void buildLanePanel(VideoLane& lane, Position at);
    /// Closes the renditions shown longest ago beyond kOpenRenditions.
    void closeRenditionsBeyondBound();
    /// The renditions open and not shown read the frame each would show now, on threads of
    /// their own, so that switching back to one shows it at once.
    void prefetchHiddenRenditions();
    /// "e": the report of what the strip has measured, written to reportFileName.
    void writeStripReport();
    /// The measurements of the pair shown start again for the rendition shown now.
    void restartMeasuring();
    /// What the strip has measured so far of the rendition shown.
    RenditionRecord stripRecord() const;
    bool openVideos();
    void buildPanels();
    void prepareHelpOverlay();
    void colorPanels();
    /// The sizes of the speeds and the buttons, for the layout to work around.
    void measurePanelContent();
    /// The help overlay, and its picture shrunk to fit when the window is small.
    void fitHelpOverlay(const kit::Rectangle& place);
    /// Moves the panels and stretches their sliders for the window's size now.
    void layoutPanels();
    /// Once a source has counted its frames (a long file is counted after its first
    /// frames show), its slider and the time slider take the final count.
    void adoptFinalFrameCounts();
    // The lane's picture proportions; for a source without a picture size the
    // other lane's, else 16:9, so the layout stays finite.
    float proportionsOf(const VideoLane& lane) const;
    // Sizes the places and places the pictures for the window's size now.
    Layout placePictures();
    /// Frames larger than the rectangle they are shown in are shrunk to it as they are
    /// converted, so the picture is averaged rather than thinned out by the graphics
    /// card, and no more pixels than are shown are copied and uploaded. True when
    /// the size changed.
    bool fitPicturesToDisplay();
    /// One update of main play: both videos move on by the speed's number of frames.
    void playMain();
    /// The frames a lane showing `shown` moves on by when the main timeline goes on to
    /// `mainAfter`: the speed's step (0 near its end), or in time-locked play as many as
    /// its frame at that time is ahead.
    int framesToMove(const VideoLane& lane, int shown, float mainAfter) const;
    /// The time slider moved in time-locked play: each video to its frame at that time.
    void moveMainInTime();
    /// The main timeline's length: the longer video's frames, or in time-locked play
    /// the main frames that cover both videos.
    int mainTimelineLength() const;
    void nudgeSlider(gui::Slider* slider, float delta);
    /// Both videos to the frames their sliders stand for, both decoding at once (one
    /// decoder alone does not keep the cores busy, and each frame's scope starts as soon as
    /// the frame is there).
    void seekBoth();
    void exportFrameNumbers();
    void setSpeed(const std::string& option);
    /// "o": looks for video 2's offset on a helper thread; finishAlignment() moves
    /// video 2 there once it is found (video 1 stays where it is).
    void startAlignment();
    void finishAlignment();
    // Following the frame map (FrameMapFollow.cpp).
    /// Video 2 takes the frame map found by "o" and goes to the frame it gives.
    void adoptFrameMap(std::shared_ptr<const align::FrameMap> map);
    /// Back to a plain offset between the videos, saying why.
    void dropFrameMap(const std::string& why);
    /// The frame video 2 shows with video 1's `frame1` under the map.
    int mappedFrame(int frame1) const;
    /// Video 2 to the frame the map gives for the frame video 1 shows.
    void followFrameMap();
    /// The map's note over video 2 (a frame it does not have) and the search's progress.
    void drawAlignmentNotes();
    /// The keys of the views, zoom and readout; false for any other key (ViewInput.cpp).
    bool viewKeyPressed(int key);
    /// The readout for the pointer, while the sources are idle.
    void updateReadout();
    /// "m": shows or hides the readout, starting its helper the first time.
    void toggleMetrics();
    void drawMetrics();
    // The scopes (ScopesView.cpp).
    /// "g": none, waveform, vectorscope, histogram, none, ...
    void cycleScopes();
    /// "G": the whole frame or the part shown while zoomed.
    void switchScopesOfWholeFrame();
    /// Asks each lane's helper for the scope of the frame it shows: at once while stepping
    /// (the frame drawn shows the scopes of its frames), now and then while playing.
    void requestScopes();
    void drawScopes();
    bool scopesPending() const;
    // The quality strip (QualityStripView.cpp).
    /// The pair each position of the main timeline shows with the offset now.
    std::vector<QualityStrip::Pair> stripPairs();
    /// Video 2's frame for video 1's `frame1` under the map; -1 where it has none.
    int mappedPair(int frame1) const;
    /// What the map says of each position of the main timeline, for the strip.
    enum class MapMark : unsigned char { none, notInVideo1Before, notInVideo2 };
    std::vector<MapMark> stripMapMarks();
    /// After a change of offset: measures the strip anew (or, hidden, drops its values).
    void refreshStrip();
    void drawStrip();
    /// Main play keeps the machine busy: the strip waits for it to end.
    void pauseStripWhileMainPlays();
    /// "n" (+1) and "b" (-1): the time slider to the lowest PSNR measured within 10 s.
    void jumpToWorst(int direction);

    VideoChoice choice;
    bool videosFound = false;

    std::unique_ptr<gui::Canvas> mainPanel;
    std::unique_ptr<gui::Canvas> speedPanel;
    std::unique_ptr<gui::Canvas> buttonPanel;
    std::unique_ptr<gui::Canvas> aboutPanel;
    gui::Slider* timeSlider = nullptr;  ///< owned by mainPanel
    gui::Spacer* mainRule = nullptr;    ///< owned by mainPanel
    gui::Radio* speedRadio = nullptr;   ///< owned by speedPanel
    gui::Image* helpImage = nullptr;    ///< owned by aboutPanel
    PanelContent panelContent;
    bool paddingShown = false;
    float backgroundRed = 50, backgroundGreen = 50, backgroundBlue = 50;
    int maxFrameCount = 0;
    float mainPosition = 0;
    VideoLane video1{1};
    /// Video 2's lanes, one per rendition; renditions[shownRendition] is shown.
    std::vector<std::unique_ptr<VideoLane>> renditions;
    std::size_t shownRendition = 0;
    /// The renditions in the order they were last shown, the one shown first.
    std::vector<std::size_t> recentlyShown{0};
    /// The rendition "o" looks for the offset of.
    std::size_t alignedRendition = 0;
    /// What the strip measured of each rendition shown before, for "e"'s report.
    std::map<std::size_t, RenditionRecord> stripRecords;
    std::unique_ptr<kit::Image> helpPicture;
    float baseFrameRate = 60;
    bool mainPlaying = false;
    int speedStep = 1;
    float displayWidth = 0;
    float displayHeight = 0;
    TimeSync timeSync;
    WindowTitle windowTitle;
    AlignTask alignTask;
    std::unique_ptr<kit::TrueTypeFont> noteFont;  ///< the alignment's notes over video 2
    PictureViews views;
    ViewPlaces viewPlaces;
    bool metricsShown = false;
    std::optional<video::ScopeKind> scopeKind;
    std::unique_ptr<kit::TrueTypeFont> scopeFont;  ///< names the scope in its corner
    std::chrono::steady_clock::time_point lastScopeRequest;
    std::unique_ptr<kit::TrueTypeFont> readoutFont;
    std::unique_ptr<MetricsReadout> readout;  ///< after the lanes: stops first
    std::unique_ptr<QualityStrip> strip;      ///< after the lanes: stops first
    /// The offset between the videos (or the timeline's length) changed since the strip
    /// was last started.
    bool stripStale = true;
};

}  // namespace framepair
