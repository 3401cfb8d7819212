// Several renditions of one reference: video 2 shows one at a time; Tab, Shift+Tab and the
// digits switch; each rendition keeps its offset and its count; video 1 stays; the title,
// "f", the export and "e" follow the rendition shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <opencv2/imgcodecs.hpp>

#include "Player.h"
#include "gui/Slider.h"
#include "kit/AppEvents.h"
#include "kit/Runtime.h"

namespace {

using apptest::clips;
using apptest::Player;
namespace fs = std::filesystem;
// A player of the named files only (no data/video/ entries).
const std::vector<std::pair<std::string, std::string>> noFolderVideos;

// Drives a real player through keys and slider moves, then checks the barcodes in the pictures
// drawn, the app's state, the window title, the files written and the text printed. Renditions
// makes the clips in a temporary folder, and RenditionsTest opens a player on them with enc-a
// shown. A key takes effect on screen once frames have run, so press() does both. Taking the
// output also empties it, so tests drop earlier text before comparing what one key says. Since a
// barcode is a frame number, and enc-b's is 30 ahead, the barcode tells both the frame and the
// rendition.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The renditions under names of their own: enc-a.mp4 (150 frames), enc-b.mp4 (the 150-frame
// clip cut at frame 30: its frame j shows barcode j + 30, 120 frames) and enc-c.mp4 (40
// frames); the reference is the 100-frame clip.
struct Renditions {
    // Must stay the first member: the paths below are built from it as they are initialized, and
    // the folder has to outlive their use.
    testsupport::TempDir dir;
    std::string reference = dir.file("ref.mp4");
    std::string a = dir.file("enc-a.mp4"), b = dir.file("enc-b.mp4"), c = dir.file("enc-c.mp4");

    Renditions() {
        // Links give the shared clips these names without copying them; titles, messages and saved
        // files are checked against the names.
        EXPECT_EQ(symlink(clips().frames100.c_str(), reference.c_str()), 0);
        EXPECT_EQ(symlink(clips().frames150.c_str(), a.c_str()), 0);
        EXPECT_EQ(symlink(clips().frames40.c_str(), c.c_str()), 0);
        // A link cannot drop frames, so this clip is encoded anew. Resetting the timestamps makes
        // source frame 30 the new frame 0, which leaves 150 - 30 = 120 frames.
        EXPECT_TRUE(testsupport::runFfmpeg(
            "-i " + testsupport::shellQuote(clips().frames150) +
            " -vf trim=start_frame=30,setpts=PTS-STARTPTS -c:v libx264 -preset ultrafast -crf 18"
            " -pix_fmt yuv420p " +
            testsupport::shellQuote(b)));
    }

    // path2 is rendition 1 and the entries of `more` follow from 2, so {b, c} makes enc-b number 2
    // and enc-c number 3.
    framepair::VideoChoice choice(std::vector<std::string> more) const {
        framepair::VideoChoice choice;
        choice.path1 = reference;
        choice.path2 = a;
        choice.morePaths = std::move(more);
        return choice;
    }
};

class RenditionsTest : public ::testing::Test {
protected:
    // Declared before the player, whose initializer reads the paths; being destroyed in reverse
    // order, the player goes before its files do.
    Renditions files;
    Player player{noFolderVideos, files.choice({files.b, files.c})};
    framepair::ComparisonApp& app = player.app();

    // Leaves rendition 1 on screen at frame 0 and drops the start-up text, so a test sees only
    // what its own keys print.
    void SetUp() override {
        player.frames();
        player.takeOutput();
    }
    void press(int key) {
        player.key(key);
        player.frames();
    }
};

TEST_F(RenditionsTest, TabShiftTabAndDigitsSwitchAndVideo1Stays) {
    // Frame 20 exists in all three renditions (the shortest has 40 frames), so nothing is held at
    // an end and enc-b must show 20 + 30 = 50.
    player.setAndReport(app.getTimeSlider(), 20);
    player.frames();
    ASSERT_EQ(player.shown(1), 20);
    ASSERT_EQ(player.shown(2), 20);
    player.takeOutput();

    // Rendition, barcode shown as video 2 (enc-b shows frame j + 30), what is said.
    struct Step {
        int key;
        int rendition, barcode;
        std::string said;
    };
    // Each step starts from the rendition the one before left, so the order matters: Tab from 3
    // wraps to 1, and Shift+Tab from 1 wraps to 3.
    const std::vector<Step> steps = {
        {kit::keyTab, 2, 50, "rendition 2/3: enc-b.mp4\n"},
        {kit::keyTab, 3, 20, "rendition 3/3: enc-c.mp4\n"},
        {kit::keyTab, 1, 20, "rendition 1/3: enc-a.mp4\n"},  // round again
        {kit::keyBackTab, 3, 20, "rendition 3/3: enc-c.mp4\n"},
        {kit::keyBackTab, 2, 50, "rendition 2/3: enc-b.mp4\n"},
        {'1', 1, 20, "rendition 1/3: enc-a.mp4\n"},
        {'3', 3, 20, "rendition 3/3: enc-c.mp4\n"},
        {'3', 3, 20, ""},  // the one shown: nothing changes
        {'4', 3, 20, ""},  // no such rendition
        {'9', 3, 20, ""},
    };
    for (const Step& step : steps) {
        press(step.key);
        EXPECT_EQ(app.shownRenditionNumber(), step.rendition) << step.key;
        EXPECT_EQ(player.shown(1), 20) << "video 1 stays, key " << step.key;
        EXPECT_EQ(player.shown(2), step.barcode) << step.key;
        // Compared whole, so an empty text demands silence; taking it here also clears it for the
        // next step.
        EXPECT_EQ(player.takeOutput(), step.said) << step.key;
    }
}

TEST_F(RenditionsTest, EachRenditionKeepsItsOwnOffsetAndCount) {
    player.setAndReport(app.getTimeSlider(), 30);
    player.setAndReport(app.getVideo2().slider, 35);  // enc-a at offset +5
    player.frames();
    // The slider's maximum is the frame count, 150, not the last frame's index, 149.
    EXPECT_EQ(app.getVideo2().slider->getMaximum(), 150);

    press('2');
    // The offset it starts with is the first rendition's: video 1's frame plus 0.
    EXPECT_EQ(app.getVideo2().shownFrame(), 30);
    EXPECT_EQ(app.getVideo2().slider->getMaximum(), 120) << "its own count";
    EXPECT_EQ(app.getVideo2().frameCount, 120);
    // Video 1 is at 30, so 20 - 30 gives the offset -10, and enc-b's frame 20 carries barcode 20 +
    // 30 = 50.
    player.setAndReport(app.getVideo2().slider, 20);  // enc-b at offset -10
    player.frames();
    EXPECT_EQ(player.shown(2), 50);

    // The main timeline moves video 1 and the rendition shown by the same frames.
    press('d');
    press('d');
    EXPECT_EQ(player.shown(1), 32);
    EXPECT_EQ(player.shown(2), 52);  // enc-b's frame 22

    press('1');
    EXPECT_EQ(player.shown(1), 32);
    // Video 1 moved from 30 to 32 while enc-a was hidden. Its place comes from the offset, 32 + 5
    // = 37, and not from frame 35 where it was left.
    EXPECT_EQ(app.getVideo2().shownFrame(), 37) << "enc-a back at +5";
    EXPECT_EQ(player.shown(2), 37);
    EXPECT_EQ(app.getVideo2().slider->getMaximum(), 150);

    press('3');
    // enc-c has 40 frames: 32 + 0 is within them.
    EXPECT_EQ(app.getVideo2().shownFrame(), 32);
    EXPECT_EQ(app.getVideo2().slider->getMaximum(), 40);
    press('2');
    // Again from the offset: 32 - 10 = 22, barcode 52.
    EXPECT_EQ(app.getVideo2().shownFrame(), 22) << "enc-b back at -10";
    EXPECT_EQ(player.shown(2), 52);
    // Renditions are numbered from 1. Both asked for here are hidden at this point, so switching
    // away has not altered their offsets.
    EXPECT_EQ(app.getRendition(1).alignment.offset, 5);
    EXPECT_EQ(app.getRendition(3).alignment.offset, 0);
}

TEST_F(RenditionsTest, ARenditionPastItsEndShowsItsLastFrame) {
    player.setAndReport(app.getTimeSlider(), 90);
    player.frames();
    press('3');  // 40 frames
    EXPECT_EQ(player.shown(1), 90);
    // Frame 90 + 0 does not exist in enc-c, so its last index, 40 - 1 = 39, is shown while video 1
    // stays at 90.
    EXPECT_EQ(app.getVideo2().shownFrame(), 39);
    EXPECT_EQ(player.shown(2), 39);
}

TEST_F(RenditionsTest, TheTitleNamesTheRenditionShownAndItsNumber) {
    player.setAndReport(app.getTimeSlider(), 4);
    player.frames();
    EXPECT_NE(kit::getWindowTitle().find("ref.mp4 4"), std::string::npos) << kit::getWindowTitle();
    EXPECT_NE(kit::getWindowTitle().find("| 1/3 enc-a.mp4 4"), std::string::npos)
        << kit::getWindowTitle();
    press(kit::keyTab);
    EXPECT_NE(kit::getWindowTitle().find("| 2/3 enc-b.mp4 4"), std::string::npos)
        << kit::getWindowTitle();
    // Finding the new name is not enough: a title that kept the old one beside it would pass the
    // check above.
    EXPECT_EQ(kit::getWindowTitle().find("enc-a"), std::string::npos);
}

TEST_F(RenditionsTest, SavedPicturesAndTheExportFollowTheRenditionShown) {
    player.setAndReport(app.getTimeSlider(), 10);
    player.frames();
    press('2');
    // Moves enc-b alone, to offset +4, so that the two frame numbers differ and a mix-up would
    // show in the names.
    player.setAndReport(app.getVideo2().slider, 14);
    player.frames();
    player.takeOutput();
    press('f');
    const std::string saved = player.takeOutput();
    // The leading slash ties the match to the start of a file name; the pair's picture has "_"
    // before enc-b and cannot satisfy it.
    EXPECT_NE(saved.find("/enc-b.mp4-14.png"), std::string::npos) << saved;
    EXPECT_NE(saved.find("/ref.mp4-10_enc-b.mp4-14.png"), std::string::npos) << saved;
    // Barcode 14 + 30 = 44 proves that the pixels are enc-b's too; enc-a's frame 14 would read 14.
    EXPECT_EQ(testsupport::readBarcode(cv::imread(player.folder() + "/enc-b.mp4-14.png")), 44);

    player.click("button", "EXPORT FRAME");
    player.frames();
    const std::string exported = readFile(player.folder() + "/frames.txt");
    EXPECT_NE(exported.find("10 -  14 - 10"), std::string::npos) << exported;
}

TEST_F(RenditionsTest, OnlyTheRenditionsShownLastStayOpen) {
    // The fixture's three renditions can all be open at once, so closing one takes a fourth and a
    // player of its own.
    const std::string d = files.dir.file("enc-d.mp4");
    ASSERT_EQ(symlink(clips().frames100.c_str(), d.c_str()), 0);
    Player four{noFolderVideos, files.choice({files.b, files.c, d})};
    auto& app4 = four.app();
    four.frames();
    four.setAndReport(app4.getTimeSlider(), 12);
    four.frames();
    // Rendition 1 was shown at the start, so showing 2, 3 and 4 in turn makes it the one shown
    // longest ago.
    for (int key : {'2', '3', '4'}) {
        four.key(key);
        four.frames();
    }
    // Shown last: 4, 3, 2; rendition 1 is closed but keeps its count and position.
    EXPECT_FALSE(app4.getRendition(1).source.isOpened());
    for (int number : {2, 3, 4}) EXPECT_TRUE(app4.getRendition(number).source.isOpened());
    EXPECT_EQ(app4.getRendition(1).frameCount, 150);
    four.key('1');
    four.frames();
    EXPECT_TRUE(app4.getRendition(1).source.isOpened());
    // Reopening 1 makes the last three shown 1, 4 and 3, so now 2 is closed.
    EXPECT_FALSE(app4.getRendition(2).source.isOpened());
    EXPECT_EQ(four.shown(1), 12);
    EXPECT_EQ(four.shown(2), 12);
    // It plays on from there as before.
    four.key('d');
    four.frames();
    EXPECT_EQ(four.shown(2), 13);
}

TEST_F(RenditionsTest, WhilePausedAHiddenRenditionReadsTheFrameItWouldShow) {
    press('2');
    player.setAndReport(app.getVideo2().slider, 15);  // enc-b at offset +15
    player.frames();
    press('1');
    // Moves the timeline while enc-b is hidden, so the frame it would show becomes 40 + 15 = 55.
    player.setAndReport(app.getTimeSlider(), 40);
    player.frames();
    // Read on its own thread while the window goes on: frame 40 + 15 of enc-b.
    const auto& hidden = app.getRendition(2);
    // The wait is bounded: it ends as soon as the frame is there, and after 500 rounds the check
    // below fails instead of the test hanging.
    for (int i = 0; i < 500 && hidden.prefetchedFrame != 55; ++i) {
        player.frames();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(hidden.prefetchedFrame, 55);
    // -1 stands for no frame read ahead; this test has not shown rendition 3.
    EXPECT_EQ(app.getRendition(3).prefetchedFrame, -1) << "never opened, never read";
    press('2');
    EXPECT_EQ(app.getVideo2().shownFrame(), 55);
    EXPECT_EQ(player.shown(2), 85);  // enc-b's frame 55 shows barcode 85
    // And it goes on from there.
    press('d');
    EXPECT_EQ(player.shown(1), 41);
    EXPECT_EQ(player.shown(2), 86);
    press('a');
    // From frame 56 back to 54, one before the frame read ahead, so stepping also works on its far
    // side.
    press('a');
    EXPECT_EQ(player.shown(2), 84);
}

TEST_F(RenditionsTest, MainPlayGoesOnAcrossASwitch) {
    player.setAndReport(app.getTimeSlider(), 5);
    player.frames();
    press(' ');
    player.frames(3);
    press(kit::keyTab);
    player.frames(3);
    press(' ');
    // Read after the second space has paused play. How far play got is not fixed, so the checks
    // compare the two videos with each other.
    const int frame1 = player.shown(1);
    EXPECT_GT(frame1, 5);
    EXPECT_EQ(player.shown(2), frame1 + 30) << "enc-b, in step with video 1";
}

TEST_F(RenditionsTest, ARenditionThatCannotBeReadIsNamedAndTheShownOneStays) {
    const std::string broken = files.dir.file("broken.mp4");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // player is made.
    std::ofstream(broken) << "not a video";
    Player withBroken{noFolderVideos, files.choice({broken})};
    withBroken.frames();
    withBroken.takeOutput();
    withBroken.key(kit::keyTab);
    withBroken.frames();
    const std::string said = withBroken.takeOutput();
    EXPECT_NE(said.find("rendition " + broken + " cannot be read: "), std::string::npos) << said;
    // The first newline is also the last character, so the message is a single line.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    EXPECT_EQ(withBroken.app().shownRenditionNumber(), 1);
    EXPECT_EQ(withBroken.shown(2), 0);
}

// Runs frames until the strip has measured every pair.
void untilStripDone(Player& player) {
    // There may be no strip yet, which counts as not done. After 3000 rounds this returns without
    // a failure of its own, leaving that to the caller's checks.
    for (int i = 0; i < 3000 && (!player.app().getStrip() || player.app().getStrip()->running());
         ++i) {
        player.frames();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST_F(RenditionsTest, TheReportKeyWritesWhatTheStripMeasuredOfEachRendition) {
    press('e');
    EXPECT_EQ(player.takeOutput(),
              "report: the strip has measured nothing yet (\"m\" measures it)\n");
    EXPECT_FALSE(fs::exists(player.folder() + "/framepair-report.html"));

    press('m');
    untilStripDone(player);
    press('3');  // the strip measures enc-c now
    // press() has already run frames since the key, so the wait is meant for enc-c's measuring and
    // not for enc-a's finished strip.
    untilStripDone(player);
    player.takeOutput();
    press('e');
    EXPECT_EQ(player.takeOutput(), "Wrote the report to framepair-report.html\n");
    const std::string html = readFile(player.folder() + "/framepair-report.html");
    EXPECT_NE(html.find("enc-a.mp4"), std::string::npos);
    EXPECT_NE(html.find("enc-c.mp4"), std::string::npos);
    // Holds because this test goes from rendition 1 straight to 3 with a digit; Tab would have
    // shown enc-b on the way.
    EXPECT_EQ(html.find("enc-b.mp4"), std::string::npos) << "never measured";
    // enc-a shares 100 pairs with the reference, enc-c 40.
    EXPECT_NE(html.find("<td class=\"pairs\">100</td>"), std::string::npos);
    // At offset 0 the pairs are the frames both clips have: min(100, 150) = 100 and min(100, 40) =
    // 40.
    EXPECT_NE(html.find("<td class=\"pairs\">40</td>"), std::string::npos);
    EXPECT_NE(html.find("SSIM not measured"), std::string::npos);
    EXPECT_NE(html.find("data:image/png;base64,"), std::string::npos);
}

TEST(RenditionsWithTwoFiles, TabAndDigitsDoNothing) {
    Player player{{{"a.mp4", clips().frames100}, {"b.mp4", clips().frames150}}};
    player.frames();
    player.setAndReport(player.app().getTimeSlider(), 7);
    player.frames();
    player.takeOutput();
    // Taken after the move to frame 7, so the comparison at the end covers the keys alone.
    const std::string title = kit::getWindowTitle();
    // The braced list needs one element type, hence the characters written as int beside the key
    // constants.
    for (int key : {kit::keyTab, kit::keyBackTab, int{'1'}, int{'2'}, int{'9'}}) {
        player.key(key);
        player.frames();
        EXPECT_EQ(player.takeOutput(), "") << key;
        EXPECT_EQ(player.shown(1), 7);
        EXPECT_EQ(player.shown(2), 7);
    }
    EXPECT_EQ(kit::getWindowTitle(), title);
    // A lone second video gets no "1/1" number in the title.
    EXPECT_EQ(title.find("1/1"), std::string::npos);
}

}  // namespace
