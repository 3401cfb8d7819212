// Every view with every mode, on the whole player: one table whose columns are the
// view, each mode (off or on), the videos, the player's state and the window size.
// Each row of their product is a case, and each case asserts what every picture place
// of its view shows, read from the barcodes the clips carry:
//   side by side  video 1's place shows video 1's frame, video 2's place video 2's;
//   wipe          left of the divider video 1's frame, right of it video 2's;
//   difference    video 1's place shows video 1's frame, the difference place the
//                 amplified difference of the two frames (white where their barcodes
//                 differ, black where they agree: all black for one clip shown twice).
// Each frame shown is also the frame its video's slider names.
//
// A mode is an entry of modes(): its name, how it is turned on (keys typed, an option set
// before the player starts, widgets clicked) and what it may change in the picture places:
//   Changes::nothing     it draws over the pictures or beside them (the PSNR readout and
//                        strip, an overlay opened and closed, the scopes): every place holds
//                        exactly the pixels it holds in the same case with the mode off;
//   Changes::resampling  the same pictures, scaled from the full frames (the pixel
//                        readout needs them): the same within resampling;
//   Changes::region      the part of each frame shown (zoom): the places show the right
//                        frames at the part the zoom says;
//   Changes::frames      which frames show (time lock): the places show what the sliders name;
//   Changes::look        how the same frames look (one plane alone, as grey; another tone
//                        curve for HDR video): the places show the right frames, in other
//                        pixels.
// A mode that shows something of its own names a text it draws in every view (textShown);
// the window title names the frames shown in every view and mode.
// A mode whose work takes a while (the search "o" starts) settles before the case goes on;
// modes that end one another (time lock ends a frame map) never meet.
// A new mode is a new entry there; a new window size, state or pair of videos is a line in
// windowSizes(), states() or videoPairs(). The modes meet as modeCombinations() says: none,
// each alone, every two together and all at once, so that every pair of features meets in
// some case while the table grows with the square of the modes, not with two to their
// power. The cases run in one gtest case per view and window size; each case plays its own
// player from its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "Player.h"
#include "app/views/Views.h"
#include "app/lanes/VideoLane.h"
#include "kit/Runtime.h"

namespace {

using apptest::Player;
using framepair::ViewKind;

// [SECTION] The columns

enum class Changes { nothing, resampling, region, frames, look };

struct Mode {
    std::string name;
    std::string keys;                                         ///< typed after the first frame
    std::function<void(framepair::VideoChoice&)> option;      ///< set before the player starts
    std::vector<std::pair<std::string, std::string>> clicks;  ///< (panel, widget) after the keys
    Changes changes;
    std::string textShown = "";  ///< drawn (in part) in every view while the mode is on
    std::function<void(Player&)> settle = {};  ///< runs frames until the mode's work is done
    bool linesUp = false;         ///< moves video 2 to where it matches video 1 (see VideoPair)
    std::string endedBy = "";     ///< the name of a mode that ends this one: they never meet
    std::string titleShows = "";  ///< in the window title in every view while the mode is on
};

/// Runs frames until the search for the offset or the frame map has ended.
void untilLinedUp(Player& player) {
    for (int i = 0; i < 3000 && player.app().isAligning(); ++i) {
        player.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    player.frames(1);  // the result is taken at the next update
    ASSERT_FALSE(player.app().isAligning()) << "the search did not end";
}

const std::vector<Mode>& modes() {
    static const std::vector<Mode> all = {
        {"m (PSNR readout and strip)", "m", {}, {}, Changes::nothing, "PSNR"},
        {"i (pixel readout)", "i", {}, {}, Changes::resampling, "video 1  x "},
        {"zoomed in",
         "",
         [](framepair::VideoChoice& c) { c.views.zoom = 1.5; },
         {},
         Changes::region},
        {"t (time lock)", "t", {}, {}, Changes::frames},
        {"ABOUT opened and closed",
         "",
         {},
         {{"button", "ABOUT"}, {"button", "ABOUT"}},
         Changes::nothing},
        {"y (Y plane alone)", "y", {}, {}, Changes::look},
        // HDR video's pictures are those of another curve; standard range ones stay.
        {"c (next tone curve)", "c", {}, {}, Changes::look},
        // Video 2 is the second of two renditions, the same file again (data/video/b.mp4):
        // the views and modes follow the rendition shown (switched to before "o", which
        // then lines up the rendition shown).
        {"Tab (video 2's second rendition)",
         "\t",
         [](framepair::VideoChoice& c) { c.morePaths = {"data/video/b.mp4"}; },
         {},
         Changes::nothing,
         "",
         {},
         false,
         "",
         "| 2/2 b.mp4 "},
        // "t" ends a frame map (time lock moves video 2 by its own clock).
        {"o (offset or frame map)",
         "o",
         {},
         {},
         Changes::frames,
         "",
         untilLinedUp,
         true,
         "t (time lock)"},
        // Drawn over the lower part of each picture place, from the decoded frames.
        {"g (waveform scopes)", "g", {}, {}, Changes::nothing, "waveform"},
        // The waveforms of the whole frame, zoomed or not ("g" would cycle them on).
        {"G (scopes of the whole frame)",
         "G",
         [](framepair::VideoChoice& c) { c.scopes = video::ScopeKind::waveform; },
         {},
         Changes::nothing,
         "waveform of the whole frame",
         {},
         false,
         "g (waveform scopes)"},
    };
    return all;
}

/// Of the modes on (bit m: modes()[m]), those that may change the pictures' pixels (not
/// merely draw over them).
unsigned changingModesOf(unsigned modesOn) {
    unsigned bits = 0;
    for (std::size_t m = 0; m < modes().size(); ++m)
        if ((modesOn >> m & 1) && modes()[m].changes != Changes::nothing &&
            modes()[m].changes != Changes::resampling)
            bits |= 1u << m;
    return bits;
}

struct View {
    ViewKind kind;
    int presses;  ///< of "v" from side by side
};

const std::vector<View>& views() {
    static const std::vector<View> all = {
        {ViewKind::side, 0}, {ViewKind::wipe, 1}, {ViewKind::difference, 2}};
    return all;
}

struct State {
    std::string name;
    std::string keys;
    int framesAfter;  ///< frames run after the keys, before the pictures are read
    int step;         ///< how far each video moved from its start; -1: on, playing
};

const std::vector<State>& states() {
    static const std::vector<State> all = {
        {"paused", "", 2, 0}, {"stepped with d", "d", 2, 1}, {"playing", " ", 6, -1}};
    return all;
}

struct VideoPair {
    std::string name;
    std::string clip1, clip2;
    std::pair<int, int> start;
    std::string fileName1 = "a.mp4", fileName2 = "b.mp4";  ///< as data/video/ holds them
    /// The barcode video 2's frame shows (-1: none, a black frame); its frame number when
    /// not given.
    std::function<int(int)> barcode2 = {};
    /// The frame of video 2 that lines up with video 1's frame (the same picture; where
    /// video 2 has none, the last one before): by default the same frame.
    std::function<int(int)> linedUp2 = [](int frame1) { return frame1; };
};

// Video 2 of the edited pair: frames 0-59 of the 150-frame clip, a second of black, its
// frames 60-89, then 110-149 (20 frames removed).
std::string editedClip() {
    const std::string cached = apptest::clips().frames150;
    return testsupport::keptFile(
        cached.substr(0, cached.rfind('/')), "edited150.mp4", "0-59 black 60-89 110-149",
        [&](const std::string& path) {
            const auto trim = [](int from, int to, const char* label) {
                return "[0]trim=start_frame=" + std::to_string(from) +
                       ":end_frame=" + std::to_string(to) + ",setpts=PTS-STARTPTS[" + label + "];";
            };
            return testsupport::runFfmpeg(
                "-i " + testsupport::shellQuote(cached) +
                " -f lavfi -t 1 -i color=black:size=160x90:rate=30 -filter_complex \"" +
                trim(0, 60, "a") + trim(60, 90, "b") + trim(110, 150, "c") +
                "[a][1][b][c]concat=n=4[out]\" -map \"[out]\" -c:v libx264 -preset ultrafast "
                "-crf 18 -pix_fmt yuv420p -f mp4 " +
                testsupport::shellQuote(path));
        });
}

int editedBarcode2(int frame2) {
    if (frame2 < 60) return frame2;
    if (frame2 < 90) return -1;
    return frame2 < 120 ? frame2 - 30 : frame2 - 10;
}

int editedLinedUp2(int frame1) {
    if (frame1 < 60) return frame1;
    if (frame1 < 90) return frame1 + 30;
    return frame1 < 110 ? 119 : frame1 + 10;
}

/// The barcode clip of 100 frames as a raw 4:2:0 file (its name says its size and rate).
std::string rawClip() {
    const std::string cached = apptest::clips().frames100;
    return testsupport::keptBarcodeClip(cached.substr(0, cached.rfind('/')), "frames100.yuv", 100,
                                        160, 90, "-f rawvideo -pix_fmt yuv420p");
}

/// The barcode clip of 100 frames in PQ, BT.2020, 10 bits, its MaxCLL said: white at
/// 10000 cd/m2, the top of the signal (so its Y plane is a standard range clip's).
std::string hdrClip() {
    const std::string cached = apptest::clips().frames100;
    return testsupport::keptBarcodeClip(
        cached.substr(0, cached.rfind('/')), "frames100-pq.mp4", 100, 160, 90,
        "-vf format=gbrp,zscale=tin=bt709:pin=bt709:min=gbr:rin=pc:t=smpte2084:p=bt2020:"
        "m=bt2020nc:r=tv:npl=10000,format=yuv420p10le -c:v libx265 -preset ultrafast -crf 12 "
        "-x265-params log-level=error:colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc:"
        "max-cll=10000,400");
}

const std::vector<VideoPair>& videoPairs() {
    static const std::vector<VideoPair> all = {
        // Frames whose barcodes differ in both halves (the wipe's sides tell them apart).
        {"two clips", apptest::clips().frames100, apptest::clips().frames150, {10, 40}},
        {"one clip twice at the same frame",
         apptest::clips().frames100,
         apptest::clips().frames100,
         {10, 10}},
        {"a raw file beside a clip",
         rawClip(),
         apptest::clips().frames150,
         {10, 40},
         "a_160x90_30.yuv"},
        {"an HDR10 clip beside a clip", hdrClip(), apptest::clips().frames150, {10, 40}},
        // Just before the second edit: lined up, playing runs into the removed frames.
        {"a clip and an edited copy",
         apptest::clips().frames150,
         editedClip(),
         {85, 85},
         "a.mp4",
         "b.mp4",
         editedBarcode2,
         editedLinedUp2},
    };
    return all;
}

struct WindowSize {
    int width, height;
};

const std::vector<WindowSize>& windowSizes() {
    static const std::vector<WindowSize> all = {{800, 500}, {1000, 560}, {1300, 650}, {1920, 1080}};
    return all;
}

// [SECTION] Reading the barcode blocks a picture shows

constexpr int kGrid = 4;
using Levels = std::array<int, kGrid * kGrid>;  ///< each block's grey level, row by row

/// The levels of frame `index`'s barcode: each block black (0) or white (255).
Levels barcodeLevels(int index) {
    const cv::Mat blocks = testsupport::makeBarcodePicture(index, kGrid, kGrid);
    Levels levels{};
    for (int b = 0; b < kGrid * kGrid; ++b)
        levels[b] = blocks.at<cv::Vec3b>(b / kGrid, b % kGrid)[0];
    return levels;
}

/// Compares the blocks `picture` shows within its columns [from, to) with `expected`;
/// `picture` shows the part `region` of the frame. Returns the blocks that differ (empty
/// when all agree) and counts the blocks read (those of which enough shows).
std::string compareBlocks(const cv::Mat& picture, const framepair::PictureRegion& region, int from,
                          int to, const Levels& expected, int& read) {
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    std::ostringstream wrong;
    read = 0;
    auto toPicture = [](double fraction, double start, double extent, int size) {
        return (fraction - start) / extent * size;
    };
    for (int b = 0; b < kGrid * kGrid; ++b) {
        const int column = b % kGrid, row = b / kGrid;
        double left = toPicture(column / 4.0, region.x, region.width, grey.cols);
        double right = toPicture((column + 1) / 4.0, region.x, region.width, grey.cols);
        double top = toPicture(row / 4.0, region.y, region.height, grey.rows);
        double bottom = toPicture((row + 1) / 4.0, region.y, region.height, grey.rows);
        left = std::max(left, static_cast<double>(from));
        right = std::min(right, static_cast<double>(to));
        top = std::max(top, 0.0);
        bottom = std::min(bottom, static_cast<double>(grey.rows));
        // The middle half of what shows of the block: away from its blurred edges.
        const int x0 = static_cast<int>(left + (right - left) / 4);
        const int x1 = static_cast<int>(right - (right - left) / 4);
        const int y0 = static_cast<int>(top + (bottom - top) / 4);
        const int y1 = static_cast<int>(bottom - (bottom - top) / 4);
        if (x1 - x0 < 2 || y1 - y0 < 2) continue;
        ++read;
        const double level = cv::mean(grey(cv::Range(y0, y1), cv::Range(x0, x1)))[0];
        if (std::abs(level - expected[b]) > 64)
            wrong << " block " << b << " is " << static_cast<int>(level) << ", not " << expected[b]
                  << ";";
    }
    return wrong.str();
}

// [SECTION] One case

struct Case {
    View view;
    unsigned modesOn;  ///< bit m: modes()[m] is on
    const VideoPair* videos;
    State state;
    WindowSize size;

    bool on(std::size_t mode) const { return modesOn >> mode & 1; }
    std::string name() const {
        std::ostringstream text;
        text << framepair::viewName(view.kind) << ", " << videos->name << ", " << state.name << ", "
             << size.width << "x" << size.height << ", modes:";
        bool any = false;
        for (std::size_t m = 0; m < modes().size(); ++m)
            if (on(m)) text << (any ? ", " : " ") << modes()[m].name, any = true;
        if (!any) text << " none";
        return text.str();
    }
    /// The modes on that may change the pictures' pixels (not merely draw over them).
    unsigned changingModes() const { return changingModesOf(modesOn); }
    /// Video 2 was moved to where it matches video 1.
    bool linedUp() const {
        for (std::size_t m = 0; m < modes().size(); ++m)
            if (on(m) && modes()[m].linesUp) return true;
        return false;
    }
    bool resampled() const {
        for (std::size_t m = 0; m < modes().size(); ++m)
            if (on(m) && modes()[m].changes == Changes::resampling) return true;
        return false;
    }
};

/// What a case's picture places showed.
struct Shown {
    std::vector<cv::Mat> places;
    int frame1 = -1, frame2 = -1;
};

/// Plays the case on a player of its own, checks every picture place and returns them.
Shown runCase(const Case& c) {
    framepair::VideoChoice choice;
    choice.startFrames = c.videos->start;
    for (std::size_t m = 0; m < modes().size(); ++m)
        if (c.on(m) && modes()[m].option) modes()[m].option(choice);
    Player player({{c.videos->fileName1, c.videos->clip1}, {c.videos->fileName2, c.videos->clip2}},
                  choice);
    player.loop().windowResized(c.size.width, c.size.height);
    player.frames(1);  // the pointer counts from the first frame on

    for (std::size_t m = 0; m < modes().size(); ++m) {
        if (!c.on(m)) continue;
        for (char key : modes()[m].keys) player.key(key);
        for (const auto& [panel, widget] : modes()[m].clicks) {
            player.click(panel, widget);
            player.frames(1);
        }
        if (modes()[m].settle) modes()[m].settle(player);
    }
    for (int i = 0; i < c.view.presses; ++i) player.key('v');
    player.frames(1);
    // The pointer rests over video 1's picture (the readout reads under it; in the wipe
    // it puts the divider there).
    const framepair::ViewPlaces& places = player.app().getViewPlaces();
    player.loop().mouseMoved(static_cast<int>(places.picture1.x + places.picture1.width * 0.9),
                             static_cast<int>(places.picture1.y + places.picture1.height / 2));
    for (char key : c.state.keys) player.key(key);
    player.frames(c.state.framesAfter);

    framepair::ComparisonApp& app = player.app();
    EXPECT_EQ(app.getViews().kind(), c.view.kind);
    EXPECT_EQ(app.isMainPlaying(), c.state.step < 0);
    Shown shown;
    shown.frame1 = app.getVideo1().shownFrame();
    shown.frame2 = app.getVideo2().shownFrame();
    const auto [start1, start2] = c.videos->start;
    if (c.linedUp()) {
        // Video 2 shows the frame that matches video 1's, wherever video 1 is.
        if (c.state.step >= 0) {
            EXPECT_EQ(shown.frame1, start1 + c.state.step);
        }
        EXPECT_EQ(shown.frame2, c.videos->linedUp2(shown.frame1)) << c.name();
        if (c.videos->barcode2) {
            EXPECT_TRUE(player.app().isMapped()) << c.name() << ": an edited pair has a map";
        }
    } else if (c.state.step >= 0) {
        EXPECT_EQ(shown.frame1, start1 + c.state.step) << c.name();
        EXPECT_EQ(shown.frame2, start2 + c.state.step) << c.name();
    } else {
        EXPECT_GT(shown.frame1, start1) << c.name() << ": main play moves on";
        EXPECT_EQ(shown.frame2 - shown.frame1, start2 - start1)
            << c.name() << ": and keeps the offset";
    }

    const std::vector<std::string> texts = player.textsDrawn();
    for (std::size_t m = 0; m < modes().size(); ++m) {
        const std::string& wanted = modes()[m].textShown;
        if (!c.on(m) || wanted.empty()) continue;
        EXPECT_TRUE(std::any_of(
            texts.begin(), texts.end(),
            [&](const std::string& text) { return text.find(wanted) != std::string::npos; }))
            << c.name() << ": nothing drawn shows \"" << wanted << "\"";
    }
    const std::string title = kit::getWindowTitle();
    for (const auto& [name, frame] : {std::make_pair(c.videos->fileName1, shown.frame1),
                                      std::make_pair(c.videos->fileName2, shown.frame2)})
        EXPECT_NE(title.find(name + " " + std::to_string(frame)), std::string::npos)
            << c.name() << ": the title " << title;
    for (std::size_t m = 0; m < modes().size(); ++m) {
        if (!c.on(m) || modes()[m].titleShows.empty()) continue;
        EXPECT_NE(title.find(modes()[m].titleShows), std::string::npos)
            << c.name() << ": the title " << title;
    }

    const framepair::PictureRegion region = app.getViews().zoom().visible();
    const int barcode2 = c.videos->barcode2 ? c.videos->barcode2(shown.frame2) : shown.frame2;
    const Levels levels1 = barcodeLevels(shown.frame1);
    const Levels levels2 = barcode2 < 0 ? Levels{} : barcodeLevels(barcode2);
    Levels difference{};
    for (std::size_t b = 0; b < difference.size(); ++b)
        difference[b] = levels1[b] == levels2[b] ? 0 : 255;

    struct Part {
        const char* what;
        int from, to;  ///< columns; to -1: to the picture's right edge
        const Levels* levels;
        int blocksAtLeast;
    };
    struct Place {
        const char* what;
        kit::Rectangle rect;
        std::vector<Part> parts;
    };
    std::vector<Place> shownPlaces;
    switch (c.view.kind) {
        case ViewKind::side:
            shownPlaces = {
                {"video 1's place", places.picture1, {{"video 1", 0, -1, &levels1, 16}}},
                {"video 2's place", places.picture2, {{"video 2", 0, -1, &levels2, 16}}}};
            break;
        case ViewKind::wipe: {
            const int width = static_cast<int>(std::ceil(places.wipe.width));
            const int divider = static_cast<int>(std::floor(app.getViews().wipeFraction() * width));
            shownPlaces = {{"the wipe",
                            places.wipe,
                            {{"left of the divider", 0, divider, &levels1, 4},
                             {"right of the divider", divider, -1, &levels2, 8}}}};
            break;
        }
        case ViewKind::difference:
            shownPlaces = {{"video 1's place", places.picture1, {{"video 1", 0, -1, &levels1, 16}}},
                           {"the difference place",
                            places.difference,
                            {{"the difference", 0, -1, &difference, 16}}}};
            break;
    }
    for (const Place& place : shownPlaces) {
        cv::Mat picture = player.pictureShownAt(place.rect);
        if (picture.empty()) {
            ADD_FAILURE() << c.name() << ": nothing drawn in " << place.what;
            shown.places.emplace_back();
            continue;
        }
        for (const Part& part : place.parts) {
            int read = 0;
            const std::string wrong =
                compareBlocks(picture, region, part.from, part.to < 0 ? picture.cols : part.to,
                              *part.levels, read);
            EXPECT_EQ(wrong, "") << c.name() << ": " << place.what << ", " << part.what
                                 << " (frames " << shown.frame1 << " and " << shown.frame2 << ")";
            EXPECT_GE(read, part.blocksAtLeast)
                << c.name() << ": " << place.what << ", " << part.what << ": too little shows";
        }
        // Kept as the place shows it (a picture smaller than its place is enlarged there).
        const cv::Size placeSize(static_cast<int>(std::ceil(place.rect.width)),
                                 static_cast<int>(std::ceil(place.rect.height)));
        if (picture.size() != placeSize)
            cv::resize(picture, picture, placeSize, 0, 0, cv::INTER_LINEAR);
        if (c.view.kind == ViewKind::difference && place.rect.x == places.difference.x &&
            c.videos->clip1 == c.videos->clip2 && shown.frame1 == shown.frame2) {
            EXPECT_EQ(cv::norm(picture, cv::NORM_INF), 0)
                << c.name() << ": one clip at one frame differs nowhere";
        }
        shown.places.push_back(std::move(picture));
    }
    return shown;
}

// [SECTION] The table

/// The sets of modes on (bit m: modes()[m]) that the table runs, in increasing order: none,
/// each alone, every two together, all at once, and for each of these the set of its modes
/// that change the pictures (compared with it below), which is never greater.
std::vector<unsigned> modeCombinations() {
    const unsigned count = static_cast<unsigned>(modes().size());
    std::vector<unsigned> sets = {0, (1u << count) - 1};
    for (unsigned a = 0; a < count; ++a)
        for (unsigned b = a; b < count; ++b) sets.push_back(1u << a | 1u << b);
    for (std::size_t i = 0, made = sets.size(); i < made; ++i)
        sets.push_back(changingModesOf(sets[i]));
    std::sort(sets.begin(), sets.end());
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
    auto neverMeet = [&](unsigned set) {
        for (unsigned a = 0; a < count; ++a)
            for (unsigned b = 0; b < count; ++b)
                if ((set >> a & 1) && (set >> b & 1) && modes()[a].endedBy == modes()[b].name)
                    return true;
        return false;
    };
    sets.erase(std::remove_if(sets.begin(), sets.end(), neverMeet), sets.end());
    return sets;
}

class ViewsModes : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(ViewsModes, EveryPicturePlaceShowsWhatItsViewPromisesWhateverModesAreOn) {
    const View& view = views()[std::get<0>(GetParam())];
    const WindowSize& size = windowSizes()[std::get<1>(GetParam())];
    for (const VideoPair& videos : videoPairs())
        for (const State& state : states()) {
            // What each case showed with only the modes that may change the pictures on:
            // the modes that draw over them must leave the places as they are.
            std::map<unsigned, Shown> withoutOverlays;
            for (unsigned modesOn : modeCombinations()) {
                const Case c{view, modesOn, &videos, state, size};
                const Shown shown = runCase(c);
                const unsigned base = c.changingModes();
                if (modesOn == base) {
                    withoutOverlays[base] = shown;
                    continue;
                }
                // The sets come in increasing order, so the case without overlays came first.
                const Shown& before = withoutOverlays.at(base);
                // Playing moves on by the updates run, not by the modes.
                if (shown.frame1 != before.frame1 || shown.frame2 != before.frame2) {
                    EXPECT_LT(state.step, 0) << c.name() << ": other frames than without overlays";
                    continue;
                }
                ASSERT_EQ(shown.places.size(), before.places.size());
                for (std::size_t p = 0; p < shown.places.size(); ++p) {
                    const cv::Mat &now = shown.places[p], &then = before.places[p];
                    if (now.empty() || then.empty()) continue;  // failed above
                    ASSERT_EQ(now.size(), then.size()) << c.name() << ": place " << p;
                    if (c.resampled())
                        EXPECT_LT(cv::norm(now, then, cv::NORM_L1) / now.total() / 3, 4.0)
                            << c.name() << ": place " << p << " differs beyond resampling";
                    else
                        EXPECT_EQ(cv::norm(now, then, cv::NORM_INF), 0)
                            << c.name() << ": place " << p << " differs from the case without "
                            << "the modes that only draw over it";
                }
            }
        }
}

std::string shardName(const testing::TestParamInfo<ViewsModes::ParamType>& info) {
    const WindowSize& size = windowSizes()[std::get<1>(info.param)];
    return framepair::viewName(views()[std::get<0>(info.param)].kind) + "_" +
           std::to_string(size.width) + "x" + std::to_string(size.height);
}

INSTANTIATE_TEST_SUITE_P(EveryViewAndWindowSize, ViewsModes,
                         testing::Combine(testing::Range<std::size_t>(0, views().size()),
                                          testing::Range<std::size_t>(0, windowSizes().size())),
                         shardName);

}  // namespace
