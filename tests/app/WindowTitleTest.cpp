// The window title: both files, the frame shown of each and its presentation time,
// set when a frame changes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Player.h"
#include "Probe.h"
#include "app/player/WindowTitle.h"
#include "gui/Slider.h"
#include "kit/Runtime.h"

namespace {

using apptest::clips;
using apptest::Player;
using framepair::presentationTimeText;
using framepair::windowTitleText;

// Rounding to milliseconds comes before the split into minutes and hours, so a carry reaches the
// larger units: 59.9996 gives 1:00.000, not 0:60.000. 3599.9994 rounds down to 59:59.999 and so
// still shows no hours.
TEST(WindowTitle, TimesShowMinutesSecondsAndMillisecondsAndHoursFromOneHourOn) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00.000"},          {4, "0:04.000"},       {3.933333, "0:03.933"},
        {0.0666667, "0:00.067"},  {59.9996, "1:00.000"}, {754.25, "12:34.250"},
        {3599.9994, "59:59.999"}, {3600, "1:00:00.000"}, {3725.5, "1:02:05.500"},
    };
    for (const auto& c : cases) EXPECT_EQ(presentationTimeText(c.seconds), c.text) << c.seconds;
}

TEST(WindowTitle, NamesBothFilesWithoutTheirFoldersAndTheirFramesAndTimes) {
    EXPECT_EQ(windowTitleText("clips/a.mp4", 120, 4.0, "/tmp/b.mkv", 118, 3.933333),
              "framepair \u2014 a.mp4 120 (0:04.000) | b.mkv 118 (0:03.933)");
    // A negative time means not known, while 0 is a real time and is printed as 0:00.000.
    EXPECT_EQ(windowTitleText("a.mp4", 120, -1, "b.mkv", 118, 3.933333),
              "framepair \u2014 a.mp4 120 | b.mkv 118 (0:03.933)")
        << "a time not known yet is left out";
    // Frame -1 drops both the number and the time, but frame 0 counts as shown.
    EXPECT_EQ(windowTitleText("a.mp4", -1, -1, "b.mkv", 0, 0),
              "framepair \u2014 a.mp4 | b.mkv 0 (0:00.000)")
        << "a video that shows no frame is named alone";
    // Each control character becomes one question mark: the tab and the escape give two, and the
    // printable [31m after them stays.
    EXPECT_EQ(windowTitleText("line\nend.mp4", 1, 0, "tab\t\x1b[31m.mkv", 2, 0),
              "framepair \u2014 line?end.mp4 1 (0:00.000) | tab??[31m.mkv 2 (0:00.000)")
        << "the title stays one line of plain text";
}

class TitleOfThePlayer : public apptest::TwoVideosTest {
protected:
    /// The title once both files' frame times are known (they are indexed in the background).
    std::string settledTitle() {
        // Waits at least 5 seconds (500 rounds of 10 ms) before giving up. Running out of rounds
        // fails nothing here; the caller's comparison has to catch it.
        for (int i = 0; i < 500 && !(app.getVideo1().source.timesKnown() &&
                                     app.getVideo2().source.timesKnown());
             ++i) {
            player.frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The times may have become known during the last sleep, so one more update lets the title
        // take them up.
        player.frames();
        return kit::getWindowTitle();
    }

    /// The title the frames should give, their times from ffprobe's timestamps.
    static std::string expectedTitle(int frame1, int frame2) {
        const auto times1 = testsupport::probeFrameTimes(clips().frames100);
        const auto times2 = testsupport::probeFrameTimes(clips().frames150);
        if (!times1 || !times2) return "ffprobe failed";
        auto seconds = [](const testsupport::ProbedTimes& t, int frame) {
            // Counted from the first timestamp, so frame 0 is at 0 wherever the file's clock
            // starts. The cast comes first to keep the division from being an integer one: 2 ticks
            // of 1/30 give 0.0667, not 0.
            return static_cast<double>(t.pts[frame] - t.pts[0]) * t.timeBase.num / t.timeBase.den;
        };
        return windowTitleText("a.mp4", frame1, seconds(*times1, frame1), "b.mp4", frame2,
                               seconds(*times2, frame2));
    }
};

TEST_F(TitleOfThePlayer, FollowsTheFramesShownWithTheirTimesFromTheFiles) {
    EXPECT_EQ(settledTitle(), "framepair \u2014 a.mp4 0 (0:00.000) | b.mp4 0 (0:00.000)");
    player.key('d');
    player.key('d');
    player.frames();
    EXPECT_EQ(kit::getWindowTitle(), expectedTitle(2, 2));
    // A literal check beside expectedTitle, which builds its text with windowTitleText itself and
    // so can't show a mistake in that function.
    EXPECT_NE(kit::getWindowTitle().find("a.mp4 2 (0:00.067)"), std::string::npos);
    player.setAndReport(app.getVideo2().slider, 120);
    player.frames();
    EXPECT_EQ(kit::getWindowTitle(), expectedTitle(2, 120));
    // The first space starts main play and the second stops it; five updates between them take 2
    // to 7 and 120 to 125.
    player.key(' ');
    player.frames(5);
    player.key(' ');
    player.frames();
    EXPECT_EQ(kit::getWindowTitle(), expectedTitle(7, 125)) << "and during main play";
}

TEST_F(TitleOfThePlayer, IsSetWhenAFrameChangesNotOnEveryUpdate) {
    // Times that arrive late can change the title without a frame change, so they must be settled
    // before the marker is set.
    settledTitle();
    // Set from outside: updates that change no frame leave it as it is.
    kit::setWindowTitle("set by the test");
    player.frames(5);
    EXPECT_EQ(kit::getWindowTitle(), "set by the test");
    player.key('d');
    player.frames();
    EXPECT_EQ(kit::getWindowTitle(), expectedTitle(1, 1));
}

}  // namespace
