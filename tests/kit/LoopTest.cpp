/*
 * Drives the application loop by hand, calling its setup, frame, input and exit methods as a
 * window would, and checks what the application and the event listeners receive. Both write into
 * one shared journal, so a single comparison proves which hooks ran and in what order. The later
 * tests measure the pacing of frames and whether a new frame is wanted at all. The target frame
 * rate is kit-wide state, so tests that set it put it back to 0.
 */
#include "kit/Loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <string>
#include <vector>

#include "kit/RecordingRenderer.h"
#include "kit/Runtime.h"

namespace {

// Shared by the application and all listeners, because separate logs could not show their order
// relative to each other. The fixture empties it before each test.
std::vector<std::string> journal;

/// An application that writes every hook it receives into the journal.
class JournalApp : public kit::App {
public:
    void setup() override { journal.push_back("app setup"); }
    void update() override { journal.push_back("app update"); }
    void draw() override { journal.push_back("app draw"); }
    void exit() override { journal.push_back("app exit"); }
    void keyPressed(int key) override { journal.push_back("app key " + std::to_string(key)); }
    void keyReleased(int key) override { journal.push_back("app keyup " + std::to_string(key)); }
    void mousePressed(int x, int y, int b) override { note("app press", x, y, b); }
    void mouseReleased(int x, int y, int b) override { note("app release", x, y, b); }
    void mouseDragged(int x, int y, int b) override { note("app drag", x, y, b); }
    // Moves carry no button, so the last number is a fixed 0 that keeps the entry in the common
    // three-number form; windowResized does the same.
    void mouseMoved(int x, int y) override { note("app move", x, y, 0); }
    void mouseScrolled(int x, int y, int steps) override { note("app scroll", x, y, steps); }
    void windowResized(int w, int h) override { note("app resize", w, h, 0); }

private:
    static void note(const std::string& what, int a, int b, int c) {
        journal.push_back(what + " " + std::to_string(a) + "," + std::to_string(b) + "," +
                          std::to_string(c));
    }
};

/// A listener of every application event, named so the journal tells who ran.
struct Listener {
    std::string name;
    void attach() {
        auto& e = kit::appEvents();
        e.update.add(this, &Listener::onPlain);
        e.draw.add(this, &Listener::onPlain);
        e.exit.add(this, &Listener::onPlain);
        e.keyPressed.add(this, &Listener::onKey);
        e.mousePressed.add(this, &Listener::onMouse);
        e.mouseReleased.add(this, &Listener::onMouse);
        e.mouseDragged.add(this, &Listener::onMouse);
        e.mouseMoved.add(this, &Listener::onMouse);
        e.mouseScrolled.add(this, &Listener::onScroll);
        e.windowResized.add(this, &Listener::onResize);
    }
    void detach() {
        // Each removal names the same object and method as its counterpart in attach; an entry
        // left behind would call into a destroyed fixture during a later test.
        auto& e = kit::appEvents();
        e.update.remove(this, &Listener::onPlain);
        e.draw.remove(this, &Listener::onPlain);
        e.exit.remove(this, &Listener::onPlain);
        e.keyPressed.remove(this, &Listener::onKey);
        e.mousePressed.remove(this, &Listener::onMouse);
        e.mouseReleased.remove(this, &Listener::onMouse);
        e.mouseDragged.remove(this, &Listener::onMouse);
        e.mouseMoved.remove(this, &Listener::onMouse);
        e.mouseScrolled.remove(this, &Listener::onScroll);
        e.windowResized.remove(this, &Listener::onResize);
    }
    // Update, draw and exit all leave just the name, so their place in the journal tells them
    // apart: the entry follows the application's own line for that event.
    void onPlain(kit::EventArgs&) { journal.push_back(name); }
    void onKey(kit::KeyEventArgs& a) { journal.push_back(name + " key " + std::to_string(a.key)); }
    void onMouse(kit::MouseEventArgs& a) {
        journal.push_back(name + " mouse " + std::to_string(a.x) + "," + std::to_string(a.y) + "," +
                          std::to_string(a.button));
    }
    void onScroll(kit::ScrollEventArgs& a) {
        journal.push_back(name + " scroll " + std::to_string(a.x) + "," + std::to_string(a.y) +
                          "," + std::to_string(a.steps));
    }
    void onResize(kit::ResizeEventArgs& a) {
        journal.push_back(name + " resize " + std::to_string(a.width) + "," +
                          std::to_string(a.height));
    }
};

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        // The order of attaching is the order of delivery that the tests expect: first, then
        // second.
        first.attach();
        second.attach();
    }
    void TearDown() override {
        // A loop local to a test body is already destroyed by now, so the exit it sends from its
        // destructor still reaches both listeners.
        first.detach();
        second.detach();
    }
    Listener first{"first"}, second{"second"};
};

TEST_F(LoopTest, EachFrameUpdatesThenDrawsWithTheAppBeforeItsListeners) {
    kit::RecordingRenderer recorder;
    kit::ScopedRenderer scoped(recorder);
    // The loop comes after the recorder and its scope, so it is destroyed before them and its exit
    // hooks still find a renderer in place.
    kit::Loop loop(std::make_unique<JournalApp>(), 1300, 650);
    loop.setup();
    loop.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"app setup", "app update", "first", "second",
                                                 "app draw", "first", "second"}));
    // The window is cleared before anything is drawn.
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.front().kind, kit::DrawCall::Kind::clear);
}

TEST_F(LoopTest, MouseEventsAreDroppedUntilTheFirstFrameHasBeenDrawn) {
    kit::Loop loop(std::make_unique<JournalApp>(), 1300, 650);
    loop.setup();
    loop.mousePressed(5, 6, 0);
    loop.mouseMoved(5, 6);
    loop.mouseDragged(5, 6);
    loop.mouseReleased(5, 6, 0);
    loop.mouseScrolled(5, 6, 1);
    // All five kinds of mouse input were sent after setup but before a frame, and neither the
    // application nor a listener saw them.
    EXPECT_EQ(journal, (std::vector<std::string>{"app setup"}));

    loop.frame();
    // The frame wrote its own update and draw entries; clearing them leaves only the input that
    // follows.
    journal.clear();
    loop.mousePressed(5, 6, 2);
    // A drag is reported without a button. The 2 in the expected entries comes from the press
    // before it, which the loop remembers.
    loop.mouseDragged(7, 8);
    EXPECT_EQ(journal, (std::vector<std::string>{"app press 5,6,2", "first mouse 5,6,2",
                                                 "second mouse 5,6,2", "app drag 7,8,2",
                                                 "first mouse 7,8,2", "second mouse 7,8,2"}));

    // The wheel, both ways, with the pointer's place.
    journal.clear();
    loop.mouseScrolled(9, 4, 1);
    loop.mouseScrolled(9, 4, -1);
    EXPECT_EQ(journal, (std::vector<std::string>{"app scroll 9,4,1", "first scroll 9,4,1",
                                                 "second scroll 9,4,1", "app scroll 9,4,-1",
                                                 "first scroll 9,4,-1", "second scroll 9,4,-1"}));
}

TEST_F(LoopTest, KeysReachTheAppFirstAndEscapeEndsTheLoopAfterEveryoneSawIt) {
    kit::Loop loop(std::make_unique<JournalApp>(), 1300, 650);
    loop.setup();
    // The journal holds key codes as numbers: 'd' is 100 and Escape is 27.
    loop.keyPressed('d');
    EXPECT_TRUE(loop.running());
    loop.keyPressed(kit::keyEscape);
    // Escape only ends the running state. The key still goes to the application and both
    // listeners, and no exit entry is written yet.
    EXPECT_FALSE(loop.running());
    EXPECT_EQ(journal, (std::vector<std::string>{"app setup", "app key 100", "first key 100",
                                                 "second key 100", "app key 27", "first key 27",
                                                 "second key 27"}));
}

TEST_F(LoopTest, ExitRunsExactlyOnceAlsoWhenTheLoopIsDestroyed) {
    {
        kit::Loop loop(std::make_unique<JournalApp>(), 1300, 650);
        loop.setup();
        loop.exit();
        // The second call and the destructor at the end of the block must both find the exit
        // already done; a repeat would add three more entries.
        loop.exit();
        loop.frame();  // nothing runs after exit
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"app setup", "app exit", "first", "second"}));

    journal.clear();
    { kit::Loop loop(std::make_unique<JournalApp>(), 1300, 650); }
    // Without setup, exit still runs on destruction, so an application's exit hook must cope with
    // a setup that never happened.
    EXPECT_EQ(journal, (std::vector<std::string>{"app exit", "first", "second"}));
}

TEST_F(LoopTest, WindowSizeAndFrameRateAreReadableFromTheKit) {
    kit::Loop loop(std::make_unique<JournalApp>(), 1300, 650);
    // The size given to the constructor is visible at once, before setup or any frame.
    EXPECT_EQ(kit::getWindowWidth(), 1300);
    EXPECT_FLOAT_EQ(kit::getFrameRate(), 60.0f);  // before the first frame
    loop.windowResized(800, 600);
    EXPECT_EQ(kit::getWindowWidth(), 800);
    EXPECT_EQ(kit::getWindowHeight(), 600);
    // Unlike mouse input, a resize is delivered before the first frame. The second listener is
    // told last, so its entry closes the journal.
    EXPECT_EQ(journal.back(), "second resize 800,600");
}

TEST_F(LoopTest, TargetFrameRateTellsHowLongToWait) {
    kit::Loop loop(std::make_unique<JournalApp>(), 100, 100);
    loop.frame();
    EXPECT_EQ(loop.secondsUntilNextFrame(), 0.0);  // no target: as fast as possible
    kit::setFrameRate(15);
    EXPECT_EQ(kit::getTargetFrameRate(), 15);
    loop.frame();
    const double wait = loop.secondsUntilNextFrame();
    EXPECT_GT(wait, 0.0);
    // At 15 frames per second the period is about 66.7 ms. The wait can only be that or less,
    // since time has passed since the frame started.
    EXPECT_LE(wait, 1.0 / 15);
    // Zero means no target; leaving 15 would slow or upset later tests.
    kit::setFrameRate(0);
}

// Frames keep the target rate on average: a frame that starts late is followed by one
// that comes as much sooner; one more than a frame behind does not make the next rush.
TEST_F(LoopTest, AFrameStartedLateMakesTheNextComeSoonerButNeverInABurst) {
    using std::chrono::milliseconds;
    kit::Loop loop(std::make_unique<JournalApp>(), 100, 100);
    kit::setFrameRate(10);  // one frame every 100 ms
    loop.frame();
    std::this_thread::sleep_for(milliseconds(130));  // 30 ms late
    loop.frame();
    // Frames are due at 0, 100 and 200 ms. The second starts at about 130, so about 70 ms remain.
    // The limit of 80 tells this from a full period counted from the late start, which would leave
    // about 100.
    EXPECT_LT(loop.secondsUntilNextFrame(), 0.080);  // the next is due 70 ms on, not 100
    std::this_thread::sleep_for(milliseconds(350));  // far behind
    loop.frame();
    // This frame starts near 480 ms, some 280 ms after it was due. Keeping the old schedule would
    // put the next one at 300, already past, and frames would follow without a pause. The schedule
    // restarts instead, and the bound of 50 ms leaves room for a slow machine.
    EXPECT_GT(loop.secondsUntilNextFrame(), 0.050);  // a whole period from now
    kit::setFrameRate(0);
}

}  // namespace

namespace {

/// An application that is still or animating as the test says.
class StillApp : public kit::App {
public:
    // Public so that a test can switch it while the loop runs.
    bool animating = false;
    bool isAnimating() const override { return animating; }
};

void drawFrames(kit::Loop& loop, int count) {
    for (int i = 0; i < count; ++i) loop.frame();
}

}  // namespace

TEST(LoopIdle, FramesAreWantedOnlyAfterInputOrWhileTheAppAnimates) {
    kit::RecordingRenderer recorder;
    kit::ScopedRenderer scoped(recorder);
    auto owned = std::make_unique<StillApp>();
    // The reference is taken before ownership moves into the loop. Moving a unique_ptr does not
    // move the object, so it stays valid as long as the loop keeps the application.
    StillApp& app = *owned;
    kit::Loop loop(std::move(owned), 1300, 650);
    loop.setup();
    EXPECT_TRUE(loop.wantsFrame()) << "the first frame is always drawn";

    // Uses up the frames granted at the start, so what follows begins from a window at rest.
    drawFrames(loop, kit::Loop::kFramesAfterInput);
    EXPECT_FALSE(loop.wantsFrame()) << "a still application is not redrawn";

    // Every kind of input wakes the window for the frames that show its effect.
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // loop as its argument.
        void (*send)(kit::Loop&);
    } inputs[] = {
        {"key", [](kit::Loop& l) { l.keyPressed('d'); }},
        {"key release", [](kit::Loop& l) { l.keyReleased('d'); }},
        {"press", [](kit::Loop& l) { l.mousePressed(10, 10, 0); }},
        {"release", [](kit::Loop& l) { l.mouseReleased(10, 10, 0); }},
        {"drag", [](kit::Loop& l) { l.mouseDragged(12, 10); }},
        {"move", [](kit::Loop& l) { l.mouseMoved(14, 10); }},
        {"wheel", [](kit::Loop& l) { l.mouseScrolled(14, 10, 1); }},
        {"resize", [](kit::Loop& l) { l.windowResized(1000, 600); }},
    };
    for (const auto& input : inputs) {
        // Frames have been drawn by now, so mouse input is no longer dropped. Every round starts
        // at rest, which the last check of the round before has proved.
        input.send(loop);
        EXPECT_TRUE(loop.wantsFrame()) << input.what;
        drawFrames(loop, kit::Loop::kFramesAfterInput - 1);
        // The exact count is pinned from both sides: one frame short of kFramesAfterInput a frame
        // is still wanted, and after one more it is not.
        EXPECT_TRUE(loop.wantsFrame()) << input.what << ": the last frame after input";
        loop.frame();
        EXPECT_FALSE(loop.wantsFrame()) << input.what << ": still again";
    }

    app.animating = true;
    EXPECT_TRUE(loop.wantsFrame()) << "an animating application is redrawn every frame";
    // Twice the allowance after input, so only the animation can still be asking for frames.
    drawFrames(loop, 2 * kit::Loop::kFramesAfterInput);
    EXPECT_TRUE(loop.wantsFrame());
    app.animating = false;
    // The answer follows isAnimating at once; no further frames are owed when an animation stops
    // without new input.
    EXPECT_FALSE(loop.wantsFrame());

    loop.exit();
    EXPECT_FALSE(loop.wantsFrame()) << "nothing is drawn after the loop ended";
}

TEST(LoopIdle, AnApplicationThatSaysNothingIsRedrawnEveryFrame) {
    kit::RecordingRenderer recorder;
    kit::ScopedRenderer scoped(recorder);
    // The base class does not override isAnimating, so this fixes its default: an application has
    // to declare itself still to be spared redraws.
    kit::Loop loop(std::make_unique<kit::App>(), 1300, 650);
    loop.setup();
    drawFrames(loop, 3 * kit::Loop::kFramesAfterInput);
    EXPECT_TRUE(loop.wantsFrame());
}
