#pragma once
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/player/ComparisonApp.h"
#include "kit/Loop.h"
#include "kit/RecordingRenderer.h"
#include "Clips.h"
#include <gtest/gtest.h>

namespace gui {
class Slider;
class Widget;
}  // namespace gui

namespace apptest {

/// Barcode clips made once for the whole test program (160 × 90, 16:9, but for
/// fourByThree, 120 × 90, and large, 30 frames of 800 × 450).
struct Clips {
    std::string frames100, frames150, frames40, fourByThree, large, notAVideo;
};
const Clips& clips();

/// A barcode clip of this size, made once and kept in the build tree.
std::string cachedClip(const std::string& name, int frames, int width, int height);

/// The whole comparison player on the headless loop. Drawing goes to a
/// recording renderer, so a test reads which frame is shown from the picture
/// that was drawn; what the player prints is kept for the test.
class Player {
public:
    /// In a working folder of its own whose data/video/ holds the given clips
    /// under the given names (file name → clip), and whose data/GUI and
    /// data/how2.PNG are the program's own.
    explicit Player(const std::vector<std::pair<std::string, std::string>>& videos,
                    framepair::VideoChoice choice = {});
    /// In a working folder laid out by the test (its data/ and frames.txt are there).
    explicit Player(const std::string& workingFolder, framepair::VideoChoice choice = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    framepair::ComparisonApp& app() { return *app_; }
    kit::Loop& loop() { return *loop_; }
    /// What setup (and everything since the last call) printed; cleared by the call.
    std::string takeOutput();

    /// Runs n frames of the loop.
    void frames(int n = 1);
    /// Runs frames until the output holds `text`, for up to a minute (a search on
    /// threads of its own takes seconds on a busy machine); returns the output.
    std::string framesUntil(const std::string& text);
    /// The frame index shown for video 1 or 2, read from the barcode of the picture
    /// drawn in the last frame at that video's place; -1 when none was drawn.
    int shown(int video) const;
    /// The strings the last frame drew, in order.
    std::vector<std::string> textsDrawn() const;
    /// The text calls of the last frame.
    std::vector<kit::DrawCall> textCalls() const;
    /// Every drawing call of the last frame, in order.
    const std::vector<kit::DrawCall>& callsDrawn() const { return recorder_.calls; }
    /// Whether the last frame drew an image with this top-left corner.
    const kit::DrawCall* imageDrawnAt(float x, float y) const;
    /// What the screen shows at a picture place after the last frame: the picture drawn
    /// last with its top-left corner there, in BGR at its own size; empty when none was.
    /// A picture drawn while alpha blending was left on is composed by its fourth byte
    /// over the background, as a renderer that blends whatever it is given would: the
    /// pictures must not depend on the renderer forgiving blending left on. A difference
    /// the renderer was asked to draw (kit::drawDifference) is made from its two pictures
    /// and gain as a renderer draws it, opaque.
    cv::Mat pictureShownAt(const kit::Rectangle& place) const;
    /// The recording renderer, whose attributes (blending) live on from frame to frame.
    const kit::RecordingRenderer& renderer() const { return recorder_; }

    /// A press and a release at the centre of the widget, as the mouse sends them.
    void click(gui::Widget* widget);
    /// The same on the widget of that name on that panel (it must exist).
    void click(const std::string& panel, const std::string& name);
    /// A press on the slider at the point of that range value, a release there.
    void dragSliderTo(gui::Slider* slider, float rangeValue);
    /// Sets a slider's value and reports it, as the keys do.
    void setAndReport(gui::Slider* slider, float rangeValue);
    void key(int code);

    gui::Widget* widget(const std::string& panel, const std::string& name) const;
    const std::string& folder() const { return folder_; }

private:
    void start(framepair::VideoChoice choice);

    std::optional<testsupport::TempDir> dir_;  ///< the folder made for the first constructor
    std::string folder_;
    std::string previousDirectory_;
    kit::RecordingRenderer recorder_;
    std::unique_ptr<kit::ScopedRenderer> scoped_;
    framepair::ComparisonApp* app_ = nullptr;  ///< owned by the loop
    std::unique_ptr<kit::Loop> loop_;
    std::ostringstream output_;  ///< what the program writes to std::cout
    std::streambuf* previousOutput_ = nullptr;
};

/// A player on a 100-frame video 1 and a 150-frame video 2, past its first
/// frame (mouse input counts only from then on), with setup's output taken.
class TwoVideosTest : public ::testing::Test {
protected:
    Player player{{{"a.mp4", clips().frames100}, {"b.mp4", clips().frames150}}};
    framepair::ComparisonApp& app = player.app();

    void SetUp() override {
        player.takeOutput();
        player.frames();
    }
};

}  // namespace apptest
