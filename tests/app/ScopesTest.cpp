// "g" and --scopes: each video's waveform, vectorscope or histogram of the frame it shows,
// made from its decoded frame, drawn over the lower part of its place; "f" saves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <opencv2/imgcodecs.hpp>

#include "Player.h"
#include "app/Options.h"
#include "app/files/SavePair.h"
#include "app/player/Layout.h"
#include "app/views/ScopePicture.h"

namespace {

namespace fs = std::filesystem;
using apptest::Player;
using video::ScopeKind;

/// Video 1 an 8-bit clip, video 2 a 10-bit one, both barcodes of their frame numbers.
class Scopes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        eightBit = apptest::cachedClip("scopes-8bit.mp4", 40, 320, 180);
        tenBit = dir->file("scopes-10bit.mkv");
        ASSERT_TRUE(testsupport::makeBarcodeClip(tenBit, 40, 320, 180, 30,
                                                 "-c:v ffv1 -pix_fmt yuv420p10le"));
    }
    static void TearDownTestSuite() { dir.reset(); }

    std::unique_ptr<Player> start(framepair::VideoChoice choice = {}) {
        auto player = std::make_unique<Player>(
            std::vector<std::pair<std::string, std::string>>{{"a.mp4", eightBit},
                                                             {"b.mkv", tenBit}},
            choice);
        player->frames();
        player->takeOutput();
        return player;
    }

    /// What ffmpeg's filters make of frame n of the clip (a part of it: `crop`), BGR.
    static cv::Mat reference(const std::string& clip, int n, ScopeKind kind, cv::Size size,
                             const std::string& crop = "") {
        return testsupport::ffmpegPicture(clip, size.width, size.height,
                                          "'select=eq(n\\," + std::to_string(n) + ")," + crop +
                                              video::scopeName(kind) + ",format=bgr24'");
    }

    /// Runs frames until both scopes asked for are made and drawn (a frame the lanes do not
    /// hold as decoded, after play, their helpers decode themselves: a little later).
    static void settle(Player& player) {
        for (int i = 0; i < 400; ++i) {
            player.frames();
            if (!player.app().getVideo1().scope.pending() &&
                !player.app().getVideo2().scope.pending())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the scopes are not made";
    }

    /// The lane's last scope made, converted as ffmpeg's format=bgr24 converts it.
    static cv::Mat made(const framepair::VideoLane& lane) {
        video::ScopeMaker maker;
        cv::Mat bgr;
        if (!lane.scopeMade.empty()) maker.toBgr(lane.scopeMade.get(), bgr);
        return bgr;
    }

    /// The lane's scope is the filter's of this frame of its clip, pixel for pixel.
    static void expectScopeOf(const framepair::VideoLane& lane, const std::string& clip, int n,
                              ScopeKind kind, const std::string& crop = "") {
        const cv::Mat scope = made(lane);
        ASSERT_FALSE(scope.empty()) << "video " << lane.number;
        const cv::Mat expected = reference(clip, n, kind, scope.size(), crop);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(cv::norm(scope, expected, cv::NORM_INF), 0)
            << "video " << lane.number << " frame " << n << " " << video::scopeName(kind);
    }

    static inline std::unique_ptr<testsupport::TempDir> dir =
        std::make_unique<testsupport::TempDir>();
    static inline std::string eightBit, tenBit;
};

/// The filter's own size for a 320 x 180 frame of 2^bits levels.
cv::Size filterSize(ScopeKind kind, int levels) {
    return kind == ScopeKind::waveform      ? cv::Size(320, levels)
           : kind == ScopeKind::vectorscope ? cv::Size(levels, levels)
                                            : cv::Size(levels, 636);
}

TEST_F(Scopes, GCyclesThemAndBothVideosShowTheirsAtOneScaleOverTheirPlaces) {
    auto player = start();
    auto& app = player->app();
    const framepair::VideoLane* lanes[] = {&app.getVideo1(), &app.getVideo2()};
    EXPECT_EQ(app.scopesShown(), std::nullopt) << "off by default";
    const std::size_t callsWithout = player->callsDrawn().size();

    for (ScopeKind kind : {ScopeKind::waveform, ScopeKind::vectorscope, ScopeKind::histogram}) {
        player->key('g');
        player->frames();
        EXPECT_EQ(player->takeOutput(), "scopes: " + video::scopeName(kind) + "\n");
        ASSERT_EQ(app.scopesShown(), kind);
        kit::Rectangle drawn[2];
        for (int i = 0; i < 2; ++i) {
            const framepair::VideoLane& lane = *lanes[i];
            SCOPED_TRACE("video " + std::to_string(i + 1) + " " + video::scopeName(kind));
            // Made at the filter's own size from the frame in its own bit depth.
            EXPECT_EQ(made(lane).size(), filterSize(kind, i == 0 ? 256 : 1024));
            expectScopeOf(lane, i == 0 ? eightBit : tenBit, 0, kind);
            // Drawn pixel for pixel in its part of the scope place, inside the window.
            drawn[i] = framepair::scopeRectangle(kind, lane.scopePlaced);
            const kit::DrawCall* call = player->imageDrawnAt(drawn[i].x, drawn[i].y);
            ASSERT_NE(call, nullptr);
            EXPECT_EQ(call->rect, drawn[i]);
            EXPECT_EQ(call->image->getWidth(), drawn[i].width);
            EXPECT_EQ(call->image->getHeight(), drawn[i].height);
            EXPECT_GE(drawn[i].y, lane.placed.y);
            EXPECT_LE(drawn[i].y + drawn[i].height, 650);
            EXPECT_LE(drawn[i].x + drawn[i].width, 1300);
            if (kind == ScopeKind::vectorscope) {
                EXPECT_EQ(drawn[i].width, drawn[i].height);
            }
            // The picture is still drawn, its upper part in view.
            EXPECT_EQ(player->shown(i + 1), 0);
            EXPECT_GT(drawn[i].y, lane.placed.y + lane.placed.height / 2);
        }
        EXPECT_EQ(drawn[0].width, drawn[1].width) << "one scale for both";
        EXPECT_EQ(drawn[0].height, drawn[1].height);
        EXPECT_EQ(drawn[0].y, drawn[1].y);
        EXPECT_LE(drawn[0].x + drawn[0].width, drawn[1].x) << "side by side";
    }
    player->key('g');
    player->frames();
    EXPECT_EQ(player->takeOutput(), "scopes: none\n");
    EXPECT_EQ(app.scopesShown(), std::nullopt);
    EXPECT_EQ(player->callsDrawn().size(), callsWithout) << "nothing of the scopes is drawn";
    EXPECT_TRUE(lanes[0]->scopeMade.empty());
}

TEST_F(Scopes, FollowTheFrameShownWhileSteppingAndAfterPlay) {
    framepair::VideoChoice choice;
    choice.scopes = ScopeKind::waveform;
    auto player = start(choice);
    auto& app = player->app();
    ASSERT_EQ(app.scopesShown(), ScopeKind::waveform) << "--scopes starts with them";
    expectScopeOf(app.getVideo1(), eightBit, 0, ScopeKind::waveform);

    // Every step's frame shows the scopes of its own frames, stepping on and back.
    for (int key : {'d', 'd', 'd', 'a'}) {
        player->key(key);
        player->frames();
        const int shown = player->shown(1);
        ASSERT_EQ(shown, player->shown(2));
        expectScopeOf(app.getVideo1(), eightBit, shown, ScopeKind::waveform);
        expectScopeOf(app.getVideo2(), tenBit, shown, ScopeKind::waveform);
    }
    // Frames of one barcode and the next have different waveforms: the check tells them apart.
    EXPECT_GT(cv::norm(reference(eightBit, 1, ScopeKind::waveform, {320, 256}),
                       reference(eightBit, 2, ScopeKind::waveform, {320, 256}), cv::NORM_INF),
              0);

    // Played and paused: the scopes of the frames where play stopped.
    player->key(' ');
    player->frames(12);
    player->key(' ');
    settle(*player);
    const int stopped = player->shown(1);
    EXPECT_GT(stopped, 5);
    expectScopeOf(app.getVideo1(), eightBit, stopped, ScopeKind::waveform);
    expectScopeOf(app.getVideo2(), tenBit, player->shown(2), ScopeKind::waveform);
    // Steps back over the frames just played come from the pictures kept for them: their
    // scopes are of the frames all the same.
    for (int back = 1; back <= 3; ++back) {
        player->key('a');
        settle(*player);
        ASSERT_EQ(player->shown(1), stopped - back);
        expectScopeOf(app.getVideo1(), eightBit, stopped - back, ScopeKind::waveform);
        expectScopeOf(app.getVideo2(), tenBit, player->shown(2), ScopeKind::waveform);
    }
}

TEST_F(Scopes, ZoomedTheyDescribeThePartShown) {
    framepair::VideoChoice choice;
    choice.scopes = ScopeKind::histogram;
    choice.views.zoom = 4;
    auto player = start(choice);
    auto& app = player->app();
    // A quarter of each side about the centre: 80 x 45 of 320 x 180.
    const cv::Rect part(120, 67, 80, 46);
    for (const framepair::VideoLane* lane : {&app.getVideo1(), &app.getVideo2()}) {
        EXPECT_EQ(app.scopeCrop(*lane), part);
        expectScopeOf(*lane, lane->number == 1 ? eightBit : tenBit, 0, ScopeKind::histogram,
                      "crop=80:46:120:67:exact=1,");
    }
    const cv::Mat whole = reference(eightBit, 0, ScopeKind::histogram, {256, 636});
    EXPECT_GT(cv::norm(made(app.getVideo1()), whole, cv::NORM_INF), 0) << "not the whole frame's";

    player->key('r');  // the zoom reset: the whole frame again
    player->frames();
    EXPECT_TRUE(app.scopeCrop(app.getVideo1()).empty());
    expectScopeOf(app.getVideo1(), eightBit, 0, ScopeKind::histogram);
}

/// What the scope's corner says, among the texts drawn last frame.
bool labelDrawn(Player& player, const std::string& label) {
    const std::vector<std::string> texts = player.textsDrawn();
    return std::count(texts.begin(), texts.end(), label) == 2;  // one a video
}

// "G" (or --scopes-whole) switches a zoomed scope between the part shown and the whole
// frame; the label says which, and "f" saves the scope shown.
TEST_F(Scopes, ShiftGSwitchesZoomedScopesToTheWholeFrameAndBack) {
    framepair::VideoChoice choice;
    choice.scopes = ScopeKind::waveform;
    choice.views.zoom = 4;
    auto player = start(choice);
    auto& app = player->app();
    const std::string part = "crop=80:46:120:67:exact=1,";
    EXPECT_FALSE(app.scopesOfWholeFrame()) << "the part shown by default";
    EXPECT_TRUE(labelDrawn(*player, "waveform of the part shown"));
    for (const framepair::VideoLane* lane : {&app.getVideo1(), &app.getVideo2()}) {
        EXPECT_EQ(made(*lane).size(), cv::Size(80, lane->number == 1 ? 256 : 1024));
        expectScopeOf(*lane, lane->number == 1 ? eightBit : tenBit, 0, ScopeKind::waveform, part);
    }

    player->key('G');
    player->frames();
    EXPECT_EQ(player->takeOutput(), "scopes: of the whole frame\n");
    EXPECT_TRUE(app.scopesOfWholeFrame());
    EXPECT_TRUE(app.getViews().zoom().zoomed()) << "the pictures stay zoomed";
    EXPECT_TRUE(labelDrawn(*player, "waveform of the whole frame"));
    for (const framepair::VideoLane* lane : {&app.getVideo1(), &app.getVideo2()}) {
        EXPECT_TRUE(app.scopeCrop(*lane).empty());
        EXPECT_EQ(made(*lane).size(), cv::Size(320, lane->number == 1 ? 256 : 1024));
        expectScopeOf(*lane, lane->number == 1 ? eightBit : tenBit, 0, ScopeKind::waveform);
    }
    // Stepping keeps to the whole frame.
    player->key('d');
    player->frames();
    expectScopeOf(app.getVideo1(), eightBit, 1, ScopeKind::waveform);
    expectScopeOf(app.getVideo2(), tenBit, 1, ScopeKind::waveform);
    // "f" saves the scope as it describes the frame: the whole.
    const std::string folder = player->folder();
    player->key('f');
    player->takeOutput();
    const cv::Mat saved = cv::imread(folder + "/a.mp4-1-waveform.png", cv::IMREAD_UNCHANGED);
    ASSERT_EQ(saved.size(), cv::Size(320, 256));
    EXPECT_EQ(
        cv::norm(saved, reference(eightBit, 1, ScopeKind::waveform, saved.size()), cv::NORM_INF),
        0);

    player->key('G');
    player->frames();
    EXPECT_EQ(player->takeOutput(), "scopes: of the part shown\n");
    EXPECT_TRUE(labelDrawn(*player, "waveform of the part shown"));
    expectScopeOf(app.getVideo1(), eightBit, 1, ScopeKind::waveform, part);
    expectScopeOf(app.getVideo2(), tenBit, 1, ScopeKind::waveform, part);

    // Not zoomed, the scope is of the whole frame whichever is chosen; the label names it
    // alone, or says "of the whole frame" while "G" has it so.
    player->key('r');
    player->frames();
    EXPECT_TRUE(labelDrawn(*player, "waveform"));
    player->key('G');
    player->frames();
    EXPECT_TRUE(labelDrawn(*player, "waveform of the whole frame"));
    expectScopeOf(app.getVideo1(), eightBit, 1, ScopeKind::waveform);
}

TEST_F(Scopes, ScopesWholeStartsZoomedScopesOfTheWholeFrame) {
    framepair::VideoChoice choice;
    choice.scopes = ScopeKind::histogram;
    choice.scopesOfWholeFrame = true;
    choice.views.zoom = 4;
    auto player = start(choice);
    auto& app = player->app();
    EXPECT_TRUE(labelDrawn(*player, "histogram of the whole frame"));
    expectScopeOf(app.getVideo1(), eightBit, 0, ScopeKind::histogram);
    expectScopeOf(app.getVideo2(), tenBit, 0, ScopeKind::histogram);
    // The part shown would tell: its histogram differs.
    EXPECT_GT(cv::norm(made(app.getVideo1()),
                       reference(eightBit, 0, ScopeKind::histogram, {256, 636},
                                 "crop=80:46:120:67:exact=1,"),
                       cv::NORM_INF),
              0);
}

TEST_F(Scopes, FSavesEachScopeBesideItsFrameAtTheFiltersSizeAllOrNothing) {
    framepair::VideoChoice choice;
    choice.scopes = ScopeKind::vectorscope;
    auto player = start(choice);
    for (int i = 0; i < 3; ++i) player->key('d');
    player->frames();
    const std::string folder = player->folder();
    player->key('f');
    EXPECT_EQ(player->takeOutput(),
              "saved " + folder + "/a.mp4-3.png\nsaved " + folder + "/b.mkv-3.png\nsaved " +
                  folder + "/a.mp4-3_b.mkv-3.png\nsaved " + folder +
                  "/a.mp4-3-vectorscope.png\nsaved " + folder + "/b.mkv-3-vectorscope.png\n");
    const struct {
        const char* name;
        const std::string& clip;
        int levels;
    } saved[] = {{"a.mp4-3-vectorscope.png", eightBit, 256},
                 {"b.mkv-3-vectorscope.png", tenBit, 1024}};
    for (const auto& s : saved) {
        const cv::Mat picture = cv::imread(folder + "/" + s.name, cv::IMREAD_UNCHANGED);
        ASSERT_EQ(picture.size(), cv::Size(s.levels, s.levels)) << s.name;
        const cv::Mat expected = reference(s.clip, 3, ScopeKind::vectorscope, picture.size());
        EXPECT_EQ(cv::norm(picture, expected, cv::NORM_INF), 0) << s.name;
    }

    // A name taken (by a folder): nothing is written, frames included, and one line says why.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png") fs::remove(entry.path());
    fs::create_directory(folder + "/b.mkv-3-vectorscope.png");
    std::set<std::string> before;
    for (const auto& entry : fs::directory_iterator(folder))
        before.insert(entry.path().filename().string());
    player->key('f');
    const std::string said = player->takeOutput();
    EXPECT_EQ(said.rfind("cannot save the pair: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    std::set<std::string> after;
    for (const auto& entry : fs::directory_iterator(folder))
        after.insert(entry.path().filename().string());
    EXPECT_EQ(after, before);

    // Without scopes, "f" saves the three pictures it always did.
    fs::remove(folder + "/b.mkv-3-vectorscope.png");
    player->key('g');  // vectorscope -> histogram
    player->key('g');  // -> none
    player->takeOutput();
    player->key('f');
    const std::string plain = player->takeOutput();
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 3) << plain;
    EXPECT_FALSE(fs::exists(folder + "/a.mp4-3-histogram.png"));
    EXPECT_TRUE(fs::exists(folder + "/a.mp4-3_b.mkv-3.png"));
}

TEST(ScopeNames, SitBesideTheFramesNames) {
    EXPECT_EQ(framepair::scopeFileName("a.mp4-120.png", ScopeKind::waveform),
              "a.mp4-120-waveform.png");
    EXPECT_EQ(framepair::scopeFileName("a.mp4-7_2.png", ScopeKind::histogram),
              "a.mp4-7_2-histogram.png");
}

TEST(ScopeOptions, ScopesWholeIsOffUnlessGiven) {
    EXPECT_FALSE(framepair::parseOptions({"--scopes", "waveform"}).options.scopesOfWholeFrame);
    const framepair::ParsedOptions parsed =
        framepair::parseOptions({"--scopes-whole", "--scopes", "histogram"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.scopesOfWholeFrame);
    EXPECT_EQ(parsed.options.scopes, ScopeKind::histogram);
}

TEST(ScopeOptions, TakeTheThreeScopesAndNothingElse) {
    const struct {
        std::vector<std::string> args;
        std::optional<ScopeKind> scopes;
        bool fails;
    } cases[] = {
        {{}, std::nullopt, false},
        {{"--scopes", "waveform"}, ScopeKind::waveform, false},
        {{"--scopes", "vectorscope"}, ScopeKind::vectorscope, false},
        {{"--scopes", "histogram"}, ScopeKind::histogram, false},
        {{"--scopes"}, std::nullopt, true},
        {{"--scopes", "Waveform"}, std::nullopt, true},
        {{"--scopes", "waveform,drawbox=c=red"}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const framepair::ParsedOptions parsed = framepair::parseOptions(c.args);
        EXPECT_EQ(!parsed.error.empty(), c.fails) << parsed.error;
        if (c.fails)
            EXPECT_EQ(parsed.error, "--scopes needs waveform, vectorscope or histogram");
        else
            EXPECT_EQ(parsed.options.scopes, c.scopes);
    }
}

// The scope places follow the layout: in every window from 800 x 500 up, both the same
// size, over the lower part of their places, inside the window.
TEST(ScopeLayout, FollowsThePicturePlaces) {
    for (const cv::Size window : {cv::Size(800, 500), cv::Size(1300, 650), cv::Size(1920, 1080)}) {
        const framepair::Layout layout =
            framepair::layoutFor(window.width, window.height, 16.0f / 9, 4.0f / 3);
        const kit::Rectangle one =
            framepair::scopePlace(layout.place1, layout.displayWidth, layout.displayHeight);
        const kit::Rectangle two =
            framepair::scopePlace(layout.place2, layout.displayWidth, layout.displayHeight);
        EXPECT_EQ(one.width, two.width);
        EXPECT_EQ(one.height, two.height);
        EXPECT_EQ(one.y + one.height, layout.place1.y + layout.displayHeight);
        EXPECT_GT(one.y, layout.place1.y + layout.displayHeight / 2);
        EXPECT_LE(two.x + two.width, window.width);
        EXPECT_GT(one.height, 0);
    }
}

}  // namespace
