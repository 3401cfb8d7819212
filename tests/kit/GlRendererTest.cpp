// Pictures drawn by OpenGL in a real window (the tests run under Xvfb), checked
// by the window's pixels: each pixel layout shows its true colours, and only
// layouts with an alpha channel are blended.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "kit/App.h"
#include "kit/Graphics.h"
#include "kit/GlutWindow.h"
#include "kit/Image.h"
#include "SanitizedRun.h"

namespace {

struct Swatch {
    const char* name;
    kit::PixelFormat format;
    std::vector<std::uint8_t> pixel;  ///< as handed to the image
    cv::Vec3b expected;               ///< blue, green, red on the screen
};

const cv::Vec3b background(50, 50, 50);

std::vector<Swatch> swatches() {
    return {
        {"bgr", kit::PixelFormat::bgr, {200, 10, 20}, {200, 10, 20}},
        {"rgb", kit::PixelFormat::rgb, {200, 10, 20}, {20, 10, 200}},
        // The fourth byte of bgrx means nothing: even 0 leaves the picture opaque.
        {"bgrx with a zero fourth byte", kit::PixelFormat::bgrx, {30, 180, 240, 0}, {30, 180, 240}},
        {"bgrx", kit::PixelFormat::bgrx, {90, 60, 30, 255}, {90, 60, 30}},
        {"bgra, transparent", kit::PixelFormat::bgra, {30, 180, 240, 0}, background},
        {"rgba, opaque", kit::PixelFormat::rgba, {30, 180, 240, 255}, {240, 180, 30}},
    };
}

/// Draws each swatch as a 4 x 4 picture stretched to a 40 x 40 square, side by side.
/// `blendingLeftOn`: after drawing that turned alpha blending on and left it so (an
/// overlay of the frame before, say).
class SwatchApp : public kit::App {
public:
    explicit SwatchApp(bool blendingLeftOn = false) : blendingLeftOn_(blendingLeftOn) {}
    void setup() override {
        for (const Swatch& swatch : swatches()) {
            const int channels = static_cast<int>(swatch.pixel.size());
            std::vector<std::uint8_t> pixels;
            for (int i = 0; i < 16; ++i)
                pixels.insert(pixels.end(), swatch.pixel.begin(), swatch.pixel.end());
            images_.emplace_back();
            images_.back().setFromPixels(pixels.data(), 4, 4, swatch.format);
            EXPECT_EQ(images_.back().pixels().channels(), channels);
        }
    }
    void draw() override {
        kit::setBackground(kit::Color(background[2], background[1], background[0], 255));
        if (blendingLeftOn_) kit::enableAlphaBlending();
        for (std::size_t i = 0; i < images_.size(); ++i)
            images_[i].draw(10.0f + 50.0f * static_cast<float>(i), 10.0f, 40.0f, 40.0f);
    }

private:
    bool blendingLeftOn_;
    std::vector<kit::Image> images_;
};

/// The pixels of a real window of `width` x `height` after `app` drew its second frame;
/// empty (and the test failed) when the window could not show them.
cv::Mat windowShowing(std::unique_ptr<kit::App> app, int width, int height,
                      const std::string& name) {
    testsupport::keepOpenGlDriverLoaded();
    const std::string snapshot = testing::TempDir() + "gl-" + name + ".png";
    kit::GlutWindow window;
    if (!window.setupOpenGL(width, height, kit::GlutWindow::Mode::windowed, name)) {
        ADD_FAILURE() << "no window";
        return {};
    }
    window.snapshotAfter(2, snapshot);
    EXPECT_EQ(window.runApp(std::move(app)), 0);
    return cv::imread(snapshot, cv::IMREAD_COLOR);
}

/// Checks each swatch and the background of a window of swatches. One window a test
/// program: a second one in the same process sometimes fails on the X server.
void expectTrueColours(bool blendingLeftOn) {
    const cv::Mat screen = windowShowing(std::make_unique<SwatchApp>(blendingLeftOn), 320, 60,
                                         blendingLeftOn ? "swatches-blending" : "swatches");
    ASSERT_FALSE(screen.empty());
    const std::vector<Swatch> all = swatches();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const cv::Vec3b shown = screen.at<cv::Vec3b>(30, 30 + 50 * static_cast<int>(i));
        EXPECT_EQ(shown, all[i].expected)
            << all[i].name << (blendingLeftOn ? ", blending left on" : "");
    }
    EXPECT_EQ(screen.at<cv::Vec3b>(55, 5), background);
}

TEST(GlRenderer, EveryPixelLayoutShowsItsTrueColours) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    expectTrueColours(false);
}

// Whatever drawing before left blending as it is: an opaque layout stays opaque.
TEST(GlRenderer, EveryPixelLayoutShowsItsTrueColoursWithBlendingLeftOn) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    expectTrueColours(true);
}

/// A picture of distinct pixels (every column and row its own colour) placed where a
/// layout puts it: a fraction of a pixel off its own size and off whole pixels.
class ExactPictureApp : public kit::App {
public:
    static constexpr int width = 64, height = 41;
    static cv::Vec3b pixelAt(int x, int y) {
        return {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 6),
                static_cast<std::uint8_t>((x * 7 + y * 13) % 256)};
    }
    void setup() override {
        cv::Mat pixels(height, width, CV_8UC3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.at<cv::Vec3b>(y, x) = pixelAt(x, y);
        image_.setFromPixels(pixels.data, width, height, kit::PixelFormat::bgr);
    }
    void draw() override {
        kit::setBackground(kit::Color(0, 0, 0, 255));
        image_.draw(10.3f, 12.0f, 64.0f, 40.625f);
    }

private:
    kit::Image image_;
};

/// Counts, while it draws, the software renderer's drawing threads of this process (named
/// llvmpipe-N) and which renderer draws.
class RendererThreadsApp : public kit::App {
public:
    static inline int threads = -1;
    static inline std::string renderer;
    void draw() override {
        renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        threads = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            threads += name.rfind("llvmpipe-", 0) == 0;
        }
    }
};

// On many cores the software renderer would start a drawing thread per core, which
// costs processor time in hand-overs: the window asks for two unless the user set a
// number (LP_NUM_THREADS; ctest runs this test once more with it set to 3).
TEST(GlRenderer, TheSoftwareRendererDrawsWithTwoThreadsUnlessTheUserSetsANumber) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    const char* given = std::getenv("LP_NUM_THREADS");
    const int expected = given ? std::atoi(given) : 2;
    ASSERT_FALSE(windowShowing(std::make_unique<RendererThreadsApp>(), 60, 40, "threads").empty());
    if (RendererThreadsApp::renderer.find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "drawn by " << RendererThreadsApp::renderer
                     << ", not the software renderer";
    EXPECT_EQ(RendererThreadsApp::threads, expected);
}

TEST(GlRenderer, APicturePlacedAtItsOwnSizeShowsEveryPixelUnblended) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    const cv::Mat screen = windowShowing(std::make_unique<ExactPictureApp>(), 100, 70, "exact");
    ASSERT_FALSE(screen.empty());
    int wrong = 0;
    for (int y = 0; y < ExactPictureApp::height; ++y)
        for (int x = 0; x < ExactPictureApp::width; ++x)
            wrong += screen.at<cv::Vec3b>(12 + y, 10 + x) != ExactPictureApp::pixelAt(x, y);
    EXPECT_EQ(wrong, 0) << "of " << ExactPictureApp::width * ExactPictureApp::height << " pixels";
    // Nothing drawn beyond the picture's own pixels.
    EXPECT_EQ(screen.at<cv::Vec3b>(12 + ExactPictureApp::height, 30), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(screen.at<cv::Vec3b>(30, 10 + ExactPictureApp::width), cv::Vec3b(0, 0, 0));
}

/// An opaque picture at its own size (a video frame) over a rectangle drawn before it, with
/// blending on, and under rectangles drawn after it: an opaque one and a translucent one.
/// The picture is drawn unblended, and blending is on again for what comes after.
class LayeredPictureApp : public kit::App {
public:
    static constexpr int width = 48, height = 30, x = 20, y = 15;
    static cv::Vec3b pixelAt(int px, int py) {
        return {static_cast<std::uint8_t>(px * 5), static_cast<std::uint8_t>(200 - py * 6),
                static_cast<std::uint8_t>((px * 11 + py * 3) % 256)};
    }
    void setup() override {
        cv::Mat pixels(height, width, CV_8UC4, cv::Scalar(0, 0, 0, 0));  // fourth byte 0
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) {
                const cv::Vec3b p = pixelAt(px, py);
                pixels.at<cv::Vec4b>(py, px) = {p[0], p[1], p[2], 0};
            }
        picture_.setFromPixels(pixels.data, width, height, kit::PixelFormat::bgrx);
    }
    void draw() override {
        kit::setBackground(kit::Color(0, 0, 0, 255));
        kit::enableAlphaBlending();
        kit::fill();
        kit::setColor(kit::Color(255, 0, 0, 255));
        kit::drawRect(10, 10, 80, 50);  // under the whole picture
        kit::setColor(kit::Color(255, 255, 255, 255));
        picture_.draw(x + 0.4f, y, width, height);
        kit::setColor(kit::Color(0, 0, 255, 255));
        kit::drawRect(x, y, 10, 10);  // over its top left corner
        kit::setColor(kit::Color(0, 255, 0, 128));
        kit::drawRect(x + width - 10, y + height - 10, 10, 10);  // half over its bottom right
    }

private:
    kit::Image picture_;
};

TEST(GlRenderer, APictureAtItsOwnSizeLiesOverWhatWasDrawnBeforeAndUnderWhatComesAfter) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    const cv::Mat screen =
        windowShowing(std::make_unique<LayeredPictureApp>(), 110, 75, "layered-picture");
    ASSERT_FALSE(screen.empty());
    using App = LayeredPictureApp;
    int wrong = 0;
    for (int py = 0; py < App::height; ++py)
        for (int px = 0; px < App::width; ++px) {
            const bool underOpaque = px < 10 && py < 10;
            const bool underTranslucent = px >= App::width - 10 && py >= App::height - 10;
            if (underOpaque || underTranslucent) continue;
            wrong += screen.at<cv::Vec3b>(App::y + py, App::x + px) != App::pixelAt(px, py);
        }
    EXPECT_EQ(wrong, 0) << "of the picture's pixels shown";
    EXPECT_EQ(screen.at<cv::Vec3b>(App::y + 5, App::x + 5), cv::Vec3b(255, 0, 0));  // blue
    EXPECT_EQ(screen.at<cv::Vec3b>(12, 12), cv::Vec3b(0, 0, 255));  // red, beside the picture
    // Green at half over the picture's own pixel: blended, in between the two.
    const cv::Vec3b picture = App::pixelAt(App::width - 5, App::height - 5);
    const cv::Vec3b blended =
        screen.at<cv::Vec3b>(App::y + App::height - 5, App::x + App::width - 5);
    EXPECT_NEAR(blended[1], (255 + picture[1]) / 2, 2);
    EXPECT_NEAR(blended[0], picture[0] / 2, 2);
    EXPECT_NEAR(blended[2], picture[2] / 2, 2);
}

/// Two pictures of random pixels for each layout a difference is drawn of, their
/// difference drawn at its own size with each gain, blending left on before: a row a
/// layout, a column a gain.
class DifferenceApp : public kit::App {
public:
    static constexpr int width = 37, height = 23, step = 47, rowStep = 33;
    struct Layout {
        kit::PixelFormat format;
        int channels;
    };
    static std::vector<Layout> layouts() {
        return {{kit::PixelFormat::bgrx, 4},
                {kit::PixelFormat::bgr, 3},
                {kit::PixelFormat::rgb, 3},
                {kit::PixelFormat::grey, 1}};
    }
    static std::vector<int> gains() { return {1, 4, 64}; }
    static cv::Mat randomPixels(int channels, unsigned seed) {
        cv::Mat pixels(height, width, CV_8UC(channels));
        cv::RNG random(seed);
        random.fill(pixels, cv::RNG::UNIFORM, 0, 256);
        return pixels;
    }
    /// What the screen must show: |a - b| x gain at most 255, blue green red.
    static cv::Mat expected(int layout, int gain) {
        const int channels = layouts()[layout].channels;
        cv::Mat difference, bgr;
        kit::differencePixels(randomPixels(channels, 1 + layout),
                              randomPixels(channels, 11 + layout), gain, difference);
        switch (layouts()[layout].format) {
            case kit::PixelFormat::grey: cv::cvtColor(difference, bgr, cv::COLOR_GRAY2BGR); break;
            case kit::PixelFormat::rgb: cv::cvtColor(difference, bgr, cv::COLOR_RGB2BGR); break;
            case kit::PixelFormat::bgrx: cv::cvtColor(difference, bgr, cv::COLOR_BGRA2BGR); break;
            default: bgr = difference;
        }
        return bgr;
    }
    void setup() override {
        const std::vector<Layout> all = layouts();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Layout& layout = all[i];
            for (int which = 0; which < 2; ++which) {
                const cv::Mat pixels =
                    randomPixels(layout.channels, (which ? 11 : 1) + unsigned(i));
                images_.emplace_back();
                images_.back().setFromPixels(pixels.data, width, height, layout.format);
            }
        }
    }
    void draw() override {
        kit::setBackground(kit::Color(0, 0, 0, 255));
        kit::enableAlphaBlending();
        for (std::size_t i = 0; i < layouts().size(); ++i)
            for (std::size_t g = 0; g < gains().size(); ++g)
                kit::drawDifference(
                    images_[2 * i], images_[2 * i + 1], 10.0f + step * static_cast<float>(g),
                    10.0f + rowStep * static_cast<float>(i), width, height, gains()[g]);
    }

private:
    std::vector<kit::Image> images_;
};

// The renderer's difference, by its fragment program (or on the processor where the driver
// has none), is the one the processor computes in integers, to the last pixel.
TEST(GlRenderer, ADifferenceDrawnIsTheDifferenceOfThePicturesTimesTheGainExactly) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    const cv::Mat screen = windowShowing(std::make_unique<DifferenceApp>(), 160, 150, "difference");
    ASSERT_FALSE(screen.empty());
    const char* names[] = {"bgrx", "bgr", "rgb", "grey"};
    for (std::size_t i = 0; i < DifferenceApp::layouts().size(); ++i)
        for (std::size_t g = 0; g < DifferenceApp::gains().size(); ++g) {
            const cv::Mat expected =
                DifferenceApp::expected(static_cast<int>(i), DifferenceApp::gains()[g]);
            const cv::Rect place(10 + DifferenceApp::step * static_cast<int>(g),
                                 10 + DifferenceApp::rowStep * static_cast<int>(i),
                                 DifferenceApp::width, DifferenceApp::height);
            cv::Mat wrong;
            cv::compare(screen(place), expected, wrong, cv::CMP_NE);
            EXPECT_EQ(cv::countNonZero(wrong.reshape(1)), 0)
                << names[i] << " at gain " << DifferenceApp::gains()[g] << ", of "
                << DifferenceApp::width * DifferenceApp::height * 3 << " values";
        }
    // Nothing drawn beside the pictures.
    EXPECT_EQ(screen.at<cv::Vec3b>(5, 5), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(screen.at<cv::Vec3b>(10 + DifferenceApp::height, 20), cv::Vec3b(0, 0, 0));
}

/// One difference drawn frame after frame, from the second frame on of a changed second
/// picture or with a changed gain: what is drawn is never the difference made before.
class ChangingDifferenceApp : public kit::App {
public:
    enum class Change { secondPicture, gain };
    static constexpr int width = 33, height = 17;
    explicit ChangingDifferenceApp(Change change) : change_(change) {}
    static cv::Mat pixels(unsigned seed) {
        cv::Mat out(height, width, CV_8UC4);
        cv::RNG(seed).fill(out, cv::RNG::UNIFORM, 0, 256);
        return out;
    }
    int gainLater() const { return change_ == Change::gain ? 2 : 4; }
    unsigned secondSeedLater() const { return change_ == Change::secondPicture ? 3 : 2; }
    void setup() override {
        first_.setFromPixels(pixels(1).data, width, height, kit::PixelFormat::bgrx);
        second_.setFromPixels(pixels(2).data, width, height, kit::PixelFormat::bgrx);
    }
    void draw() override {
        kit::setBackground(kit::Color(0, 0, 0, 255));
        if (++frames_ == 2 && change_ == Change::secondPicture)
            second_.setFromPixels(pixels(secondSeedLater()).data, width, height,
                                  kit::PixelFormat::bgrx);
        kit::drawDifference(first_, second_, 5, 5, width, height, frames_ < 2 ? 4 : gainLater());
    }

private:
    Change change_;
    int frames_ = 0;
    kit::Image first_, second_;
};

void expectTheLatestDifference(ChangingDifferenceApp::Change change, const std::string& name) {
    ChangingDifferenceApp probe(change);
    const cv::Mat screen =
        windowShowing(std::make_unique<ChangingDifferenceApp>(change), 50, 30, name);
    ASSERT_FALSE(screen.empty());
    cv::Mat expected;
    kit::differencePixels(ChangingDifferenceApp::pixels(1),
                          ChangingDifferenceApp::pixels(probe.secondSeedLater()), probe.gainLater(),
                          expected);
    cv::cvtColor(expected, expected, cv::COLOR_BGRA2BGR);
    cv::Mat wrong;
    cv::compare(screen(cv::Rect(5, 5, ChangingDifferenceApp::width, ChangingDifferenceApp::height)),
                expected, wrong, cv::CMP_NE);
    EXPECT_EQ(cv::countNonZero(wrong.reshape(1)), 0) << name;
}

TEST(GlRenderer, ADifferenceFollowsAChangedPicture) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    expectTheLatestDifference(ChangingDifferenceApp::Change::secondPicture, "changed-picture");
}

TEST(GlRenderer, ADifferenceFollowsAChangedGain) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    expectTheLatestDifference(ChangingDifferenceApp::Change::gain, "changed-gain");
}

}  // namespace
