// A monkey at the player: a seeded random stream of every key, click, drag, wheel step,
// pan (right-button drag), pointer move and window resize a user can make, on two real
// clips of different lengths, frame rates and sizes, on the headless loop. After every
// step it checks what the player promises: each picture place of the view shows a picture
// (never the bare background), each picture drawn is the frame its slider
// names, main play keeps the offset between the two videos while the user does nothing,
// and memory stays flat. A failure prints the seed and the step, so `monkey SECONDS SEED`
// replays it.
//   monkey [SECONDS] [SEED]   (default 60 s, seed from the clock)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>

#include "Clips.h"
#include "Player.h"
#include "app/Speeds.h"
#include "app/lanes/VideoLane.h"
#include "app/views/Views.h"
#include "gui/Slider.h"
#include "kit/AppEvents.h"
#include "kit/Graphics.h"

#include <opencv2/core.hpp>

namespace {

constexpr int kWindowWidth = 1300, kWindowHeight = 650;
// Memory may grow while the recent frames and read-ahead fill up; past this it is a leak.
constexpr long kMemoryGrowthKb = 150 * 1024;

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

class Monkey {
public:
    Monkey(apptest::Player& player, unsigned seed) : player_(player), random_(seed), seed_(seed) {}

    // One random action and the frames after it; false when a promise was broken.
    bool step() {
        ++steps_;
        const int kind = pick(0, 99);
        framepair::ComparisonApp& app = player_.app();
        if (kind < 25) {
            // Play, step, speed and the views (view, gain, zoom reset, readout).
            static const int keys[] = {
                ' ',          'd', 'a', 'w', 's', 'p', kit::keyLeft, kit::keyRight, kit::keyUp,
                kit::keyDown, 'x', 'v', '[', ']', 'r', 'i',          'm',           't'};
            const int key = keys[pick(0, std::size(keys) - 1)];
            what_ = "key " + std::to_string(key);
            player_.key(key);
        } else if (kind < 40) {
            const int x = pick(0, width_ - 1), y = pick(0, height_ - 1);
            what_ = "click at " + std::to_string(x) + "," + std::to_string(y);
            player_.loop().mouseMoved(x, y);
            player_.loop().mousePressed(x, y, kit::mouseButtonLeft);
            player_.loop().mouseReleased(x, y, kit::mouseButtonLeft);
        } else if (kind < 52) {
            const auto [x, y] = anywhere();
            what_ = "drag from " + std::to_string(x) + "," + std::to_string(y);
            drag(x, y, kit::mouseButtonLeft, 200, 20);
        } else if (kind < 60) {
            // Zooms in or out about the point under the pointer when it is over a picture.
            const auto [x, y] = overAPicture();
            const int steps = pick(0, 1) ? pick(1, 3) : -pick(1, 3);
            what_ = "wheel " + std::to_string(steps) + " at " + std::to_string(x) + "," +
                    std::to_string(y);
            player_.loop().mouseMoved(x, y);
            player_.loop().mouseScrolled(x, y, steps);
        } else if (kind < 64) {
            // Pans both pictures when zoomed.
            const auto [x, y] = overAPicture();
            what_ = "right drag from " + std::to_string(x) + "," + std::to_string(y);
            drag(x, y, kit::mouseButtonRight, 100, 100);
        } else if (kind < 70) {
            const int x = pick(0, width_ - 1), y = pick(0, height_ - 1);
            what_ = "pointer to " + std::to_string(x) + "," + std::to_string(y);
            player_.loop().mouseMoved(x, y);
        } else if (kind < 73) {
            width_ = pick(700, 1600);
            height_ = pick(400, 900);
            what_ = "resize to " + std::to_string(width_) + "x" + std::to_string(height_);
            player_.loop().windowResized(width_, height_);
        } else {
            // The user waits: main play must keep the two videos the same number of frames
            // apart, unless one of them is too near its end to move or they are time-locked.
            const int frames = pick(1, 20);
            what_ = "wait " + std::to_string(frames) + " frames";
            const int offset = offset_(app);
            const std::string before = positions(app);
            const bool mainPlay = app.isMainPlaying();
            for (int i = 0; i < frames; ++i) {
                player_.frames();
                if (!placesShowPictures() || !picturesMatchSliders()) return false;
            }
            // (Time-locked play keeps the videos at one time, not one number of frames apart.)
            if (mainPlay && app.isMainPlaying() && !app.isTimeLocked() && !nearAnEnd(app) &&
                offset_(app) != offset)
                return fail("main play changed the offset from " + std::to_string(offset) + " to " +
                            std::to_string(offset_(app)) + " (" + before + " -> " + positions(app) +
                            ")");
            return true;
        }
        player_.frames();
        return placesShowPictures() && picturesMatchSliders();
    }

    long steps() const { return steps_; }
    // Frames drawn while the pictures were zoomed, or in the wipe or difference view.
    long zoomedSteps() const { return zoomedSteps_; }
    long otherViewSteps() const { return otherViewSteps_; }

    bool fail(const std::string& why) const {
        const framepair::PictureViews& views = player_.app().getViews();
        std::printf("monkey: seed %u, step %ld (%s; %s view, zoom %.2f%s%s%s): %s\n", seed_, steps_,
                    what_.c_str(), framepair::viewName(views.kind()).c_str(), views.zoom().factor(),
                    views.readoutShown() ? ", readout" : "",
                    player_.app().isTimeLocked() ? ", time lock" : "",
                    player_.app().isMainPlaying() ? ", main play" : "", why.c_str());
        return false;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::pair<int, int> anywhere() { return {pick(0, width_ - 1), pick(0, height_ - 1)}; }

    // A point over video 1's place, video 2's place or anywhere, a third of the time each.
    std::pair<int, int> overAPicture() {
        const framepair::ViewPlaces& places = player_.app().getViewPlaces();
        const int which = pick(0, 2);
        if (which == 2) return anywhere();
        const kit::Rectangle& place = which == 0 ? places.picture1 : places.picture2;
        const auto within = [this](float from, float size) {
            return pick(static_cast<int>(from), static_cast<int>(from + std::max(size, 1.0f)) - 1);
        };
        return {within(place.x, place.width), within(place.y, place.height)};
    }

    // A press at (x, y), a few moves of at most (dx, dy) with frames between, a release.
    void drag(int x, int y, int button, int dx, int dy) {
        player_.loop().mouseMoved(x, y);
        player_.loop().mousePressed(x, y, button);
        for (int i = pick(1, 6); i > 0; --i) {
            x = std::clamp(x + pick(-dx, dx), 0, width_ - 1);
            y = std::clamp(y + pick(-dy, dy), 0, height_ - 1);
            player_.loop().mouseDragged(x, y);
            player_.frames();
        }
        player_.loop().mouseReleased(x, y, button);
    }

    static int offset_(framepair::ComparisonApp& app) {
        return app.getVideo2().shownFrame() - app.getVideo1().shownFrame();
    }

    // Each video's frame and frame count, for the report of a failure.
    static std::string positions(framepair::ComparisonApp& app) {
        std::string text;
        for (const framepair::VideoLane* lane : {&app.getVideo1(), &app.getVideo2()})
            text += (text.empty() ? "" : ", ") + std::to_string(lane->shownFrame()) + "/" +
                    std::to_string(lane->frameCount);
        return text;
    }

    static bool nearAnEnd(framepair::ComparisonApp& app) {
        for (const framepair::VideoLane* lane : {&app.getVideo1(), &app.getVideo2()}) {
            // Main play leaves a video that a step would take past its end where it is.
            if (lane->shownFrame() + framepair::largestSpeedStep() >= lane->frameCount) return true;
        }
        return false;
    }

    // Every picture place of the view shows a picture as the screen would: side by side
    // both places, the wipe both its sides, the difference video 1 and the difference.
    // A place left bare, or drawn so that only the background shows (an opaque picture
    // blended away by blending left on), breaks the promise.
    bool placesShowPictures() {
        const framepair::ComparisonApp& app = player_.app();
        const framepair::ViewPlaces& places = app.getViewPlaces();
        const kit::Color back = kit::getBackground();
        const cv::Vec3b background(back.b, back.g, back.r);
        // Whether columns [from, to) of the picture shown at `place` are more than background.
        auto showsPicture = [&](const kit::Rectangle& place, const char* what, double from,
                                double to) {
            const cv::Mat shown = player_.pictureShownAt(place);
            if (shown.empty()) return fail(std::string("nothing drawn in ") + what);
            const cv::Range columns(static_cast<int>(from * shown.cols),
                                    static_cast<int>(to * shown.cols));
            if (columns.size() <= 0) return true;
            cv::Mat bare;
            cv::inRange(shown.colRange(columns), background, background, bare);
            if (cv::countNonZero(bare) == static_cast<int>(bare.total()))
                return fail(std::string("only the background shows in ") + what);
            return true;
        };
        switch (app.getViews().kind()) {
            case framepair::ViewKind::side:
                return showsPicture(places.picture1, "video 1's place", 0, 1) &&
                       showsPicture(places.picture2, "video 2's place", 0, 1);
            case framepair::ViewKind::wipe: {
                const double divider = app.getViews().wipeFraction();
                return showsPicture(places.wipe, "the wipe left of the divider", 0, divider) &&
                       showsPicture(places.wipe, "the wipe right of the divider", divider, 1);
            }
            case framepair::ViewKind::difference:
                return showsPicture(places.picture1, "video 1's place", 0, 1) &&
                       showsPicture(places.difference, "the difference place", 0, 1);
        }
        return true;
    }

    // Each picture drawn in the last frame is the frame its slider names (a video whose
    // place was not drawn is passed over). Zoomed, or in the wipe and difference views,
    // the pictures drawn are parts or mixes of the frames whose barcodes cannot be read:
    // they are checked again once the monkey is back in the side view at zoom 1.
    bool picturesMatchSliders() {
        framepair::ComparisonApp& app = player_.app();
        const framepair::VideoLane* lanes[] = {&app.getVideo1(), &app.getVideo2()};
        zoomedSteps_ += app.getViews().zoom().zoomed() ? 1 : 0;
        otherViewSteps_ += app.getViews().kind() != framepair::ViewKind::side ? 1 : 0;
        if (!app.getViews().plain()) return true;
        for (int video = 1; video <= 2; ++video) {
            const int shown = player_.shown(video);
            // The slider's range ends one past the last frame: there a seek fails by design
            // and the picture before stays, or playing alone shows the last frame.
            const int named = lanes[video - 1]->shownFrame();
            if (named >= lanes[video - 1]->frameCount) continue;
            if (shown >= 0 && shown != named)
                return fail("video " + std::to_string(video) + " shows frame " +
                            std::to_string(shown) + ", its slider says " + std::to_string(named));
        }
        return true;
    }

    apptest::Player& player_;
    std::mt19937 random_;
    unsigned seed_;
    long steps_ = 0, zoomedSteps_ = 0, otherViewSteps_ = 0;
    std::string what_;
    int width_ = kWindowWidth, height_ = kWindowHeight;
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const unsigned seed =
        argc > 2
            ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10))
            : static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count());
    std::printf("monkey: seed %u, %.0f s\n", seed, seconds);
    std::fflush(stdout);

    // Two clips unlike each other: lengths, frame rates and sizes.
    testsupport::TempDir clips;
    const std::string first = clips.file("first.mp4"), second = clips.file("second.mkv");
    if (!testsupport::makeBarcodeClip(first, 300, 320, 180, 30) ||
        !testsupport::makeBarcodeClip(second, 170, 256, 192, 25,
                                      "-c:v libx264 -preset ultrafast -crf 18 -bf 2 -g 24"))
        return 1;

    apptest::Player player{{{"a.mp4", first}, {"b.mkv", second}}};
    player.takeOutput();
    player.frames();
    Monkey monkey(player, seed);

    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    long settledKb = -1, peakKb = 0;
    while (elapsed() < seconds) {
        if (!monkey.step()) {
            std::printf("monkey: the player printed during that step: %s\n",
                        player.takeOutput().c_str());
            return 1;
        }
        player.takeOutput();
        const long kb = residentKilobytes();
        peakKb = std::max(peakKb, kb);
        // Memory is measured from a tenth of the run on, when the caches have filled.
        if (settledKb < 0 && elapsed() > seconds / 10) settledKb = kb;
        if (settledKb >= 0 && kb - settledKb > kMemoryGrowthKb)
            return monkey.fail("memory grew from " + std::to_string(settledKb) + " kB to " +
                               std::to_string(kb) + " kB"),
                   1;
    }
    std::printf(
        "monkey: %ld steps in %.0f s (%ld frames zoomed, %ld in the wipe or difference "
        "view), memory %ld kB after a tenth, %ld kB at the end, %ld kB at most: "
        "every promise held\n",
        monkey.steps(), elapsed(), monkey.zoomedSteps(), monkey.otherViewSteps(), settledKb,
        residentKilobytes(), peakKb);
    return 0;
}
