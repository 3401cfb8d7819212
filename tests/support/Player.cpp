/*
 * Runs the comparison player without a screen: tests feed it frames, mouse and key input, then
 * read the outcome from recorded drawing calls and captured std::cout text. A constructor settles
 * the working folder, and start enters it, installs the recording renderer, redirects std::cout
 * and sets up the loop; the destructor unwinds this. Since frames empties the recording before
 * each step, the queries on texts and pictures see the last frame alone. The working directory,
 * the data root and std::cout's buffer belong to the whole process, so a second live Player would
 * change them under the first.
 */
#include "Player.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "gui/Canvas.h"
#include "gui/Slider.h"
#include "kit/DataPath.h"
#include "kit/Graphics.h"

#include <opencv2/imgproc.hpp>

namespace apptest {

/// Makes a barcode clip unless an earlier test program already made it. Each
/// test runs in a program of its own, so the clips are kept in the build tree;
/// a clip is written under a temporary name and renamed when complete.
std::string cachedClip(const std::string& name, int frames, int width, int height) {
    const std::string path =
        testsupport::keptBarcodeClip(FRAMEPAIR_CLIP_CACHE, name, frames, width, height);
    // ADD_FAILURE marks the test as failed but does not end it, so the caller still receives the
    // empty path and carries on.
    if (path.empty()) ADD_FAILURE() << "could not make the test clip " << name;
    return path;
}

namespace {

// Does its work in the constructor, so that one function-local static can build the whole set. A
// clip that cannot be made leaves its path empty and the rest are still tried.
struct ClipStore {
    Clips clips;
    ClipStore() {
        clips.frames100 = cachedClip("frames100.mp4", 100, 160, 90);
        clips.frames150 = cachedClip("frames150.mp4", 150, 160, 90);
        clips.frames40 = cachedClip("frames40.mp4", 40, 160, 90);
        clips.fourByThree = cachedClip("four-by-three.mp4", 40, 120, 90);
        clips.large = cachedClip("large.mp4", 30, 800, 450);
        // Plain text under a video's extension, written anew by each program that builds the store
        // instead of being kept like the clips.
        clips.notAVideo = std::string(FRAMEPAIR_CLIP_CACHE) + "/not-a-video.mp4";
        if (FILE* text = std::fopen(clips.notAVideo.c_str(), "w")) {
            std::fputs("this is not a video\n", text);
            std::fclose(text);
        }
    }
};

// symlink refuses a name that already exists, so two videos given under the same name are reported
// here.
void linkOrFail(const std::string& target, const std::string& link) {
    if (symlink(target.c_str(), link.c_str()) != 0) ADD_FAILURE() << "cannot link " << link;
}

}  // namespace

// The store is built on the first call, so a test that asks for no clip makes none; the reference
// stays good until the program's static objects are destroyed.
const Clips& clips() {
    static ClipStore store;
    return store.clips;
}

// dir_ is declared before folder_ and therefore constructed first, which is what lets folder_ read
// its path here. Reordering the two members would read an empty optional.
Player::Player(const std::vector<std::pair<std::string, std::string>>& videos,
               framepair::VideoChoice choice)
    : dir_(std::in_place), folder_(dir_->path()) {
    const std::string data = dir_->file("data");
    mkdir(data.c_str(), 0700);
    mkdir((data + "/video").c_str(), 0700);
    linkOrFail(std::string(FRAMEPAIR_DATA_DIR) + "GUI", data + "/GUI");
    linkOrFail(std::string(FRAMEPAIR_DATA_DIR) + "how2.PNG", data + "/how2.PNG");
    for (const auto& [name, clip] : videos) linkOrFail(clip, data + "/video/" + name);
    start(std::move(choice));
}

// dir_ stays empty here, so the test's own folder outlives the player.
Player::Player(const std::string& workingFolder, framepair::VideoChoice choice)
    : folder_(workingFolder) {
    start(std::move(choice));
}

void Player::start(framepair::VideoChoice choice) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) previousDirectory_ = cwd;
    if (chdir(folder_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << folder_;
    // A relative root, which is why the chdir comes before it.
    kit::setDataRoot("data/");

    scoped_ = std::make_unique<kit::ScopedRenderer>(recorder_);
    auto app = std::make_unique<framepair::ComparisonApp>(std::move(choice));
    // Taken before the unique_ptr is moved away below; from then on app_ is valid only while loop_
    // lives.
    app_ = app.get();
    // The program writes its lines to std::cout; the test reads them from here
    // while gtest's own messages still reach the terminal.
    previousOutput_ = std::cout.rdbuf(output_.rdbuf());
    loop_ = std::make_unique<kit::Loop>(std::move(app), 1300, 650);
    loop_->setup();
}

// The order matters: the loop goes first, while the app it owns can still draw and print.
// std::cout then gets its old buffer back before output_ is destroyed, as it would otherwise point
// at a dead buffer. The members, dir_ among them, go after this body, when the process has left
// the folder.
Player::~Player() {
    loop_.reset();
    std::cout.rdbuf(previousOutput_);
    scoped_.reset();
    if (!previousDirectory_.empty() && chdir(previousDirectory_.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << previousDirectory_;
    kit::setDataRoot(FRAMEPAIR_DATA_DIR);
}

std::string Player::takeOutput() {
    std::string out = output_.str();
    output_.str("");
    return out;
}

void Player::frames(int n) {
    for (int i = 0; i < n; ++i) {
        // After frames(3) only the third frame's calls remain; frames(0) leaves the earlier
        // recording in place.
        recorder_.reset();
        loop_->frame();
    }
}

// The 6000 rounds sleep 10 ms each, 60 s in all, plus the time the frames take. The search covers
// everything gathered so far, so a text printed in pieces over several frames is still found. On
// giving up it returns the output just the same, so the caller has to look for the text itself.
std::string Player::framesUntil(const std::string& text) {
    std::string output;
    for (int i = 0; i < 6000 && output.find(text) == std::string::npos; ++i) {
        frames();
        output += takeOutput();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return output;
}

// Returns copies, which stay usable after the next frame resets the recording.
std::vector<kit::DrawCall> Player::textCalls() const {
    std::vector<kit::DrawCall> texts;
    for (const kit::DrawCall& call : recorder_.calls)
        if (call.kind == kit::DrawCall::Kind::text) texts.push_back(call);
    return texts;
}

std::vector<std::string> Player::textsDrawn() const {
    std::vector<std::string> texts;
    for (const kit::DrawCall& call : textCalls()) texts.push_back(call.text);
    return texts;
}

// The first match wins, unlike in pictureShownAt. Coordinates are compared exactly, so pass the
// very values used for drawing. The pointer leads into the recording and must not be kept past the
// next frame.
const kit::DrawCall* Player::imageDrawnAt(float x, float y) const {
    for (const kit::DrawCall& call : recorder_.calls)
        if (call.kind == kit::DrawCall::Kind::image && call.rect.x == x && call.rect.y == y)
            return &call;
    return nullptr;
}

cv::Mat Player::pictureShownAt(const kit::Rectangle& place) const {
    const kit::DrawCall* picture = nullptr;
    kit::Color background;
    // One pass in drawing order: a later picture at the same corner replaces an earlier one, and
    // the last clear gives the background.
    for (const kit::DrawCall& call : recorder_.calls) {
        if (call.kind == kit::DrawCall::Kind::clear) background = call.color;
        if ((call.kind == kit::DrawCall::Kind::image ||
             call.kind == kit::DrawCall::Kind::difference) &&
            call.image && call.rect.x == place.x && call.rect.y == place.y)
            picture = &call;
    }
    if (!picture) return {};
    // A difference the renderer makes as it draws: made here the same way, opaque.
    cv::Mat difference;
    if (picture->kind == kit::DrawCall::Kind::difference) {
        if (!picture->second) return {};
        kit::differencePixels(picture->image->pixels(), picture->second->pixels(), picture->gain,
                              difference);
        if (difference.channels() == 4) cv::cvtColor(difference, difference, cv::COLOR_BGRA2BGR);
        return difference;
    }
    const cv::Mat& pixels = picture->image->pixels();
    cv::Mat bgr;
    switch (pixels.channels()) {
        case 1: cv::cvtColor(pixels, bgr, cv::COLOR_GRAY2BGR); break;
        case 4: cv::cvtColor(pixels, bgr, cv::COLOR_BGRA2BGR); break;
        // The clone gives the caller pixels of its own, apart from the recorded image.
        default: bgr = pixels.clone();
    }
    if (!picture->blending || pixels.channels() != 4) return bgr;
    const cv::Vec3b under(background.b, background.g, background.r);
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; ++x) {
            // With a fourth byte of 51, alpha is 0.2, so a channel of 200 over a background of 100
            // shows as 0.2 * 200 + 0.8 * 100 = 120.
            const double alpha = pixels.at<cv::Vec4b>(y, x)[3] / 255.0;
            cv::Vec3b& shown = bgr.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c)
                shown[c] = cv::saturate_cast<uchar>(alpha * shown[c] + (1 - alpha) * under[c]);
        }
    return bgr;
}

// Reads the recorded image's own pixels, without the blending of pictureShownAt. Only plain image
// calls count, so a difference drawn at that place does not; an unreadable barcode also gives -1.
int Player::shown(int video) const {
    const kit::Rectangle& placed = (video == 1 ? app_->getVideo1() : app_->getVideo2()).placed;
    const kit::DrawCall* call = imageDrawnAt(placed.x, placed.y);
    if (!call || !call->image) return -1;
    return testsupport::readBarcode(call->image->pixels());
}

void Player::click(gui::Widget* w) {
    ASSERT_NE(w, nullptr);
    const gui::Rect* r = w->bounds();
    // The centre is cut to a whole pixel: a left edge of 100 and a width of 41 give 120.
    const int x = static_cast<int>(r->absoluteX() + r->width / 2);
    const int y = static_cast<int>(r->absoluteY() + r->height / 2);
    loop_->mouseMoved(x, y);
    loop_->mousePressed(x, y, 0);
    loop_->mouseReleased(x, y, 0);
}

void Player::click(const std::string& panel, const std::string& name) {
    gui::Widget* target = widget(panel, name);
    // ASSERT_NE returns from this function only; the test that called it runs on.
    ASSERT_NE(target, nullptr) << "no widget " << name << " on panel " << panel;
    click(target);
}

void Player::dragSliderTo(gui::Slider* slider, float rangeValue) {
    ASSERT_NE(slider, nullptr);
    const gui::Rect* r = slider->bounds();
    // With a maximum of 200, a value of 50 is a share of 0.25; on a slider 400 wide starting at x
    // = 10 the press lands at 110. The cut to whole pixels can leave the slider slightly off the
    // requested value.
    const float share = rangeValue / slider->getMaximum();
    const int x = static_cast<int>(r->absoluteX() + r->width * share);
    const int y = static_cast<int>(r->absoluteY() + r->height / 2);
    loop_->mousePressed(x, y, 0);
    loop_->mouseReleased(x, y, 0);
}

// Goes around the mouse, so the value is not bound to whole pixels as in dragSliderTo.
void Player::setAndReport(gui::Slider* slider, float rangeValue) {
    ASSERT_NE(slider, nullptr);
    slider->setValue(rangeValue);
    slider->reportOwnChange();
}

// No frame runs between press and release; call frames afterwards to record what is drawn next.
void Player::key(int code) {
    loop_->keyPressed(code);
    loop_->keyReleased(code);
}

gui::Widget* Player::widget(const std::string& panel, const std::string& name) const {
    gui::Canvas* canvas = app_->panel(panel);
    // An unknown panel gives null, which click turns into a test failure.
    return canvas ? canvas->findWidget(name) : nullptr;
}

}  // namespace apptest
