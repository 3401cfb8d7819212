#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <opencv2/core/mat.hpp>

#include "app/ReadAhead.h"
#include "gui/EventArgs.h"
#include "kit/App.h"
#include "kit/Image.h"
#include "video/VideoSource.h"

namespace gui {
class Canvas;
class Slider;
}  // namespace gui

namespace framepair {

/// Where the two videos come from, and where to start them.
struct VideoChoice {
    std::string path1, path2;  ///< empty: the first two entries of data/video/
    std::optional<std::pair<int, int>> startFrames;
};

/// The comparison player: two videos side by side, a panel with a play toggle
/// and a position slider under each, a main panel whose play toggle and time
/// slider drive both videos by the same number of frames, a speed choice, an
/// about overlay and the frame-number export.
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
    /// Something plays, or a frame count that is still being made will change the sliders.
    bool isAnimating() const override;

    /// The one change handler of all six panels.
    void onControlEvent(gui::EventArgs& event);

    void seekVideo1(int frameIndex);
    void seekVideo2(int frameIndex);

    /// Whether setup found two videos to compare; false means the program cannot go on.
    bool hasVideos() const { return videosFound; }

    // Read access for tests and the snapshot tooling.
    const kit::Image& frame1() const { return frameImage1; }
    const kit::Image& frame2() const { return frameImage2; }
    gui::Slider* getVideo1Slider() const { return video1Slider; }
    gui::Slider* getVideo2Slider() const { return video2Slider; }
    gui::Slider* getTimeSlider() const { return timeSlider; }
    gui::Canvas* panel(const std::string& which) const;
    bool isMainPlaying() const { return mainPlaying; }
    bool isVideo1Playing() const { return video1Playing; }
    bool isVideo2Playing() const { return video2Playing; }
    int getSpeedStep() const { return speedStep; }
    float getMainPosition() const { return mainPosition; }
    float getDisplayWidth() const { return displayWidth; }
    float getDisplayHeight() const { return displayHeight; }
    float getMaxFrameCount() const { return maxFrameCount; }
    float getFrameCount1() const { return frameCount1; }
    float getFrameCount2() const { return frameCount2; }
    bool isPaddingShown() const { return paddingShown; }

    static std::string nextSpeedLabel(const std::string& name);
    static std::string previousSpeedLabel(const std::string& name);

private:
    bool openVideos();
    void buildPanels();
    void prepareHelpOverlay();
    void colorPanels();
    void layoutPanels();
    /// Once a source has counted its frames (a long file is counted after its first
    /// frames show), its slider and the time slider take the final count.
    void adoptFinalFrameCounts();
    /// Frames larger than the rectangle they are shown in are shrunk to it as they are
    /// converted, so the picture is averaged rather than thinned out by the graphics
    /// card, and no more pixels than are shown are copied and uploaded.
    void fitPicturesToDisplay();
    void uploadFrame(kit::Image& image);
    void uploadFrame(kit::Image& image, const cv::Mat& frame);
    /// One update of main play: both videos move on by the speed's number of frames.
    void playMain();
    void nudgeSlider(gui::Slider* slider, float delta);
    void exportFrameNumbers();
    void setSpeed(const std::string& option);
    /// The most frames an update moves a video by (at the highest speed).
    static int largestSpeedStep();

    VideoChoice choice;
    bool videosFound = false;

    std::unique_ptr<gui::Canvas> mainPanel;
    std::unique_ptr<gui::Canvas> video1Panel;
    std::unique_ptr<gui::Canvas> video2Panel;
    std::unique_ptr<gui::Canvas> speedPanel;
    std::unique_ptr<gui::Canvas> buttonPanel;
    std::unique_ptr<gui::Canvas> aboutPanel;
    gui::Slider* video1Slider = nullptr;  ///< owned by video1Panel
    gui::Slider* video2Slider = nullptr;  ///< owned by video2Panel
    gui::Slider* timeSlider = nullptr;    ///< owned by mainPanel
    bool paddingShown = false;
    float backgroundRed = 50, backgroundGreen = 50, backgroundBlue = 50;
    int windowWidth = 0;
    float frameCount1 = 0;
    float frameCount2 = 0;
    float maxFrameCount = 0;
    bool frameCount1Final = false;  ///< frameCount1 is the source's final count
    bool frameCount2Final = false;
    float mainPosition = 0;
    cv::Mat decodedFrame;
    cv::Mat decodedFrame2;  ///< video 2's, while both videos decode at once
    video::VideoSource source1;
    video::VideoSource source2;
    /// Main play's next frames, read while the window draws (after the sources:
    /// a read under way ends before they go).
    ReadAhead readAhead1;
    ReadAhead readAhead2;
    kit::Image frameImage1;
    kit::Image frameImage2;
    std::unique_ptr<kit::Image> helpPicture;
    float aspectRatio = 1;
    float baseFrameRate = 60;
    bool mainPlaying = false;
    bool video1Playing = false;
    bool video2Playing = false;
    int speedStep = 1;
    float displayWidth = 0;
    float displayHeight = 0;
};

}  // namespace framepair
