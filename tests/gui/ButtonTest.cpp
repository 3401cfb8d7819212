// Buttons, toggles, label buttons, label toggles and image toggles: their
// reports for sequences of input sent through the kit, their highlights and
// how they size and place their labels.

#include <functional>

#include <opencv2/imgcodecs.hpp>

#include "Clips.h"
#include "GuiFixture.h"
#include "gui/ImageToggle.h"
#include "gui/LabelButton.h"
#include "gui/LabelToggle.h"
#include "gui/Toggle.h"

namespace {

using namespace guitest;
using Kind = kit::DrawCall::Kind;

// The control under test sits first on a canvas at the window's origin, so its
// box is at (4, 4); (300, 150) is inside the canvas but off the control, and
// (900, 500) is outside the canvas.
constexpr float offX = 300, offY = 150, farX = 900, farY = 500;

// One row of a behaviour table. The reported values are listed in the order they must arrive, and
// an empty list means the input must cause no report at all.
struct Scenario {
    const char* title;
    std::vector<Input> inputs;  // built around the box centre (cx, cy)
    std::vector<bool> reported;
    bool finalValue;
    int finalState;
};

using Factory = std::function<gui::Button*()>;

// Runs the same input tables over different kinds of control, so that controls meant to behave
// alike are held to the same rows.
class Controls : public GuiTest {
protected:
    // Takes a factory and not a control, because every scenario needs a fresh one: a value or a
    // hover state left by one row would change the outcome of the next. The table is a function
    // because its rows need the box centre, which is known only after a control has been laid out.
    void runScenarios(const Factory& make,
                      const std::function<std::vector<Scenario>(float, float)>& table) {
        // A throwaway canvas used to measure the box. A control may take its size from its caption
        // and font, so the centre cannot be written as a constant.
        auto probe = makeCanvas();
        const gui::Rect& box = *probe->addBelow(make())->bounds();
        const float cx = box.absoluteX() + box.width / 2, cy = box.absoluteY() + box.height / 2;
        // The box reference points into the probe's control, so the centre is computed before this
        // line. Dropping the probe also keeps it from being around when the scenarios send their
        // input.
        probe.reset();
        for (const Scenario& s : table(cx, cy)) {
            SCOPED_TRACE(s.title);
            auto canvas = makeCanvas();
            ChangeLog log;
            log.listenTo(*canvas);
            gui::Button* control = canvas->addBelow(make());
            send(s.inputs);
            std::vector<bool> values;
            for (const Report& r : log.reports) {
                // The report has to name the control itself, not its label or another widget.
                EXPECT_EQ(r.widget, control);
                values.push_back(r.value);
            }
            // Comparing whole lists checks the number and the order of the reports as well as
            // their values.
            EXPECT_EQ(values, s.reported);
            EXPECT_EQ(control->getValue(), s.finalValue);
            EXPECT_EQ(control->getState(), s.finalState);
        }
    }
};

// Table for controls that are true just while held. The press reports true; letting go or dragging
// off reports false, and whichever comes first uses up that report, so a release after dragging
// off adds nothing. A release outside the canvas must end the press too, even with no drag before
// it. A release without a press on the control changes nothing.
std::vector<Scenario> momentary(float cx, float cy) {
    return {
        {"press inside", {pressAt(cx, cy)}, {true}, true, gui::stateDown},
        {"click", {pressAt(cx, cy), releaseAt(cx, cy)}, {true, false}, false, gui::stateOver},
        {"drag off reports at once, release reports nothing",
         {pressAt(cx, cy), dragTo(offX, offY), releaseAt(offX, offY)},
         {true, false},
         false,
         gui::stateNormal},
        {"drag within keeps it down",
         {pressAt(cx, cy), dragTo(cx + 1, cy)},
         {true},
         true,
         gui::stateDown},
        {"release outside the canvas",
         {pressAt(cx, cy), releaseAt(farX, farY)},
         {true, false},
         false,
         gui::stateNormal},
        {"press elsewhere, release on it",
         {pressAt(offX, offY), releaseAt(cx, cy)},
         {},
         false,
         gui::stateNormal},
        {"hover", {moveTo(cx, cy)}, {}, false, gui::stateOver},
        {"hover then leave", {moveTo(cx, cy), moveTo(offX, offY)}, {}, false, gui::stateNormal},
    };
}

// Table for controls that keep their value. The flip is reported on release, not on press, and
// needs both the press and the release to be on the control. Leaving in between does not cancel
// it: dragging out and back and then releasing inside still flips the value once, while releasing
// outside leaves it as it was.
std::vector<Scenario> latching(float cx, float cy) {
    return {
        {"click", {pressAt(cx, cy), releaseAt(cx, cy)}, {true}, true, gui::stateOver},
        {"two clicks",
         {pressAt(cx, cy), releaseAt(cx, cy), pressAt(cx, cy), releaseAt(cx, cy)},
         {true, false},
         false,
         gui::stateOver},
        {"press only", {pressAt(cx, cy)}, {}, false, gui::stateDown},
        {"press, drag out, release out",
         {pressAt(cx, cy), dragTo(offX, offY), releaseAt(offX, offY)},
         {},
         false,
         gui::stateNormal},
        {"press, drag out and back, release in",
         {pressAt(cx, cy), dragTo(offX, offY), dragTo(cx, cy), releaseAt(cx, cy)},
         {true},
         true,
         gui::stateOver},
        {"press elsewhere, release on it",
         {pressAt(offX, offY), releaseAt(cx, cy)},
         {},
         false,
         gui::stateNormal},
        {"press outside the canvas, release on it",
         {pressAt(farX, farY), releaseAt(cx, cy)},
         {},
         false,
         gui::stateNormal},
    };
}

TEST_F(Controls, MomentaryButton) {
    runScenarios([] { return new gui::Button("B", false, 20, 20, 0, 0, gui::fontMedium); },
                 momentary);
}

// Width 0 makes the button as wide as its caption, so this run depends on the measured centre.
TEST_F(Controls, LabelButton) {
    runScenarios([] { return new gui::LabelButton(0, false, "EXPORT FRAME", gui::fontMedium, 0); },
                 momentary);
}

TEST_F(Controls, LatchingToggle) {
    runScenarios([] { return new gui::Toggle(0, 0, 16, 16, false, "T", gui::fontMedium); },
                 latching);
}

TEST_F(Controls, LabelToggle) {
    runScenarios([] { return new gui::LabelToggle(145, false, "ABOUT", gui::fontMedium, 0); },
                 latching);
}

TEST_F(Controls, ImageToggle) {
    runScenarios(
        [] {
            // The picture does not exist on purpose: the box comes from the 22 by 18 given here,
            // so clicking must work without an image.
            return new gui::ImageToggle(0, 0, 22, 18, false, "missing/none.png", "P",
                                        gui::fontMedium);
        },
        latching);
}

// The release inverts whatever value it finds and does not simply write false. The press makes it
// true, the application sets it to false, and the release then flips it to true. The count of two
// also shows that setValue sends no report of its own.
TEST_F(Controls, ButtonFlipsRelativeToTheCurrentValue) {
    auto canvas = makeCanvas();
    ChangeLog log;
    log.listenTo(*canvas);
    auto* button = canvas->addBelow(new gui::Button("B", false, 20, 20, 0, 0, gui::fontMedium));
    send(pressAt(10, 10));
    button->setValue(false);  // the application changes it in between
    send(releaseAt(10, 10));
    // Stops the test here if a report is missing, since the next line indexes the second one.
    ASSERT_EQ(log.reports.size(), 2u);
    EXPECT_TRUE(log.reports[1].value);
}

// A plain toggle's caption is part of its clickable area, so a click that misses the box but meets
// the label still flips the value.
TEST_F(Controls, ClickOnAToggleLabelFlipsIt) {
    auto canvas = makeCanvas();
    ChangeLog log;
    log.listenTo(*canvas);
    auto* toggle =
        canvas->addBelow(new gui::Toggle(0, 0, 16, 16, false, "LONG CAPTION", gui::fontMedium));
    const gui::Rect& label = *toggle->labelWidget()->bounds();
    // Shows that the label starts beyond the 16 pixel box, so the click below cannot be landing on
    // the box itself.
    EXPECT_GT(label.absoluteX(), toggle->bounds()->absoluteX() + 16);
    click(label.absoluteX() + label.width / 2, label.absoluteY() + label.height / 2);
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_TRUE(toggle->getValue());
    EXPECT_TRUE(toggle->hitTest(label.absoluteX() + 1, label.absoluteY() + 1));
}

// Unlike a plain toggle, an image toggle responds on its picture and not on its caption.
TEST_F(Controls, ImageToggleIgnoresClicksWhereItsLabelWouldBe) {
    auto canvas = makeCanvas();
    ChangeLog log;
    log.listenTo(*canvas);
    auto* toggle = canvas->addBelow(
        new gui::ImageToggle(0, 0, 22, 18, false, "missing.png", "PLAY", gui::fontMedium));
    // The picture covers x from 4 to 26, so x = 32 is outside it. A plain toggle's label would
    // begin 4 past the box, at 30, and would take this click. The y of 13 is the picture's middle,
    // 4 + 9.
    click(4 + 22 + 6, 13);  // right of the picture
    EXPECT_TRUE(log.reports.empty());
    EXPECT_FALSE(toggle->getValue());
    // Showing a plain toggle again also shows its label. Here the label must stay hidden through
    // the same round trip.
    toggle->setVisible(false);
    toggle->setVisible(true);
    EXPECT_FALSE(toggle->labelWidget()->isVisible());
}

// The input that brings a toggle into one state, and the four drawing flags expected there: two on
// the toggle and two on its label.
struct HighlightCase {
    const char* title;
    std::vector<Input> inputs;
    bool fillHighlight, outlineHighlight, labelFill, labelFillHighlight;
};

// Hovering marks the outline and pressing marks the fill, never both at once. The label swaps its
// normal fill for the highlighted one in both states. The point (10, 10) lies in the box, which
// spans 4 to 20.
TEST_F(Controls, HighlightsFollowTheState) {
    const HighlightCase cases[] = {
        {"normal", {moveTo(offX, offY)}, false, false, true, false},
        {"over", {moveTo(10, 10)}, false, true, false, true},
        {"down", {pressAt(10, 10)}, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto canvas = makeCanvas();
        auto* toggle = canvas->addBelow(new gui::Toggle(0, 0, 16, 16, false, "T", gui::fontMedium));
        send(c.inputs);
        EXPECT_EQ(toggle->isFillHighlightShown(), c.fillHighlight);
        EXPECT_EQ(toggle->isOutlineHighlightShown(), c.outlineHighlight);
        EXPECT_EQ(toggle->labelWidget()->isFillShown(), c.labelFill);
        EXPECT_EQ(toggle->labelWidget()->isFillHighlightShown(), c.labelFillHighlight);
    }
}

TEST_F(Controls, BoxIsFilledWhileTheValueIsTrue) {
    auto canvas = makeCanvas();
    auto* toggle = canvas->addBelow(new gui::Toggle(0, 0, 16, 16, false, "T", gui::fontMedium));
    toggle->setFillShown(false);  // the fill follows the value, not the flag
    toggle->setValue(true);
    // Cleared again after the value is set, so the fill must survive the flag being turned off on
    // either side of setValue.
    toggle->setFillShown(false);
    toggle->setFillColor(kit::Color(1, 2, 3, 4));
    // Drops whatever was recorded so far, so that the count below covers this one draw call.
    recorder.reset();
    toggle->draw();
    const auto rects = recorder.ofKind(Kind::rect);
    ASSERT_EQ(rects.size(), 2u);  // back, then fill
    EXPECT_EQ(rects[1].color, kit::Color(1, 2, 3, 4));
    EXPECT_EQ(rects[1].rect, absolute(*toggle->bounds()));
}

// ---- sizes and placement -----------------------------------------------------

TEST_F(Controls, PlainToggleCarriesItsLabelToTheRight) {
    auto canvas = makeCanvas();
    auto* toggle = canvas->addBelow(new gui::Toggle(0, 0, 16, 16, false, "2.0x", gui::fontSmall));
    const gui::Label& label = *toggle->labelWidget();
    const float lh = labelHeight(*canvas, gui::fontSmall);
    // Label positions are relative to the toggle, so this is the box's width plus a gap of 4,
    // without the canvas offset.
    EXPECT_EQ(label.bounds()->x, 16 + 4);
    // Centres the label on the box: 8 is half of its height of 16.
    EXPECT_FLOAT_EQ(label.bounds()->y, 8 - lh / 2);
    EXPECT_EQ(toggle->paddedBounds()->width, label.paddedBounds()->width + 16 + 6);
    // The box's height of 16 plus 2 of padding above and below.
    EXPECT_EQ(toggle->paddedBounds()->height, 20);
}

TEST_F(Controls, LabelToggleSizedByTheFormula) {
    auto canvas = makeCanvas();
    auto* about = canvas->addBelow(new gui::LabelToggle(145, false, "ABOUT", gui::fontMedium, 0));
    const gui::Label& label = *about->labelWidget();
    const float lw = textWidth(*canvas, gui::fontMedium, "ABOUT");
    const float lh = labelHeight(*canvas, gui::fontMedium);
    EXPECT_EQ(about->getKind(), gui::kindLabelToggle);
    EXPECT_EQ(label.getText(), "ABOUT");
    EXPECT_EQ(about->bounds()->width, 145);
    // The height comes from the font, with 4 above and 4 below the label; the constructor is given
    // a width but no height.
    EXPECT_EQ(about->bounds()->height, lh + 4 + 4);
    // Centred, moved left by one and cut to a whole pixel. A caption 50 wide would give 72.5 - 25
    // - 1 = 46.5, so x would be 46.
    EXPECT_EQ(label.bounds()->x, std::trunc(145 * 0.5f - lw * 0.5f - 1));
    EXPECT_EQ(label.bounds()->y, std::trunc((lh + 8) * 0.5f - lh * 0.5f));
    // The box sits at (4, 4) and the padding adds 2 on every side, so the rectangle starts at (2,
    // 2) and grows by 4 in both directions.
    EXPECT_EQ(absolute(*about->paddedBounds()), (kit::Rectangle{2, 2, 145 + 4, lh + 8 + 4}));
}

TEST_F(Controls, LabelButtonOfWidthZeroTakesItsCaptionsWidth) {
    auto canvas = makeCanvas();
    auto* button =
        canvas->addBelow(new gui::LabelButton(0, false, "EXPORT FRAME", gui::fontMedium, 0));
    const float lw = textWidth(*canvas, gui::fontMedium, "EXPORT FRAME");
    EXPECT_EQ(button->labelWidget()->getText(), "EXPORT FRAME");
    // With no width asked for, the box is the caption's width plus 4 on either side, and nothing
    // is cut.
    EXPECT_EQ(button->bounds()->width, lw + 4 + 4);
    EXPECT_EQ(button->getKind(), gui::kindLabelButton);
}

/// The longest prefix of text the fitting loop keeps for a box of that width.
std::string fittedCaption(const gui::Canvas& canvas, std::string text, float width, float room) {
    // The room is space the box must have beyond the text: width 40 with room 8 keeps text up to
    // 32 wide. An exact fit stays, because the comparison is strict. One byte is removed at a
    // time, so this suits captions of single-byte characters only.
    while (!text.empty() &&
           width < canvas.fontOf(gui::fontMedium)->getStringBoundingBox(text, 0, 0).width + room)
        text.pop_back();
    return text;
}

TEST_F(Controls, CaptionsAreShortenedToFit) {
    auto canvas = makeCanvas();
    // Guards the test's premise: if the caption fitted into 40 pixels, nothing would be shortened
    // and the checks below would prove little.
    ASSERT_GT(textWidth(*canvas, gui::fontMedium, "EXPORT FRAME"), 40);
    auto* button =
        canvas->addBelow(new gui::LabelButton(40, false, "EXPORT FRAME", gui::fontMedium, 0));
    auto* toggle =
        canvas->addBelow(new gui::LabelToggle(40, false, "EXPORT FRAME", gui::fontMedium, 0));
    const std::string buttonText = button->labelWidget()->getText();
    const std::string toggleText = toggle->labelWidget()->getText();
    // The button lets its text fill the whole box, while the toggle keeps 8 pixels free. The same
    // caption at the same width can therefore end up shorter on the toggle.
    EXPECT_EQ(buttonText, fittedCaption(*canvas, "EXPORT FRAME", 40, 0));
    EXPECT_EQ(toggleText, fittedCaption(*canvas, "EXPORT FRAME", 40, 8));
    // The full caption has 12 characters, so a smaller size proves that some were dropped.
    EXPECT_LT(buttonText.size(), 12u);
    EXPECT_LE(toggleText.size(), buttonText.size());
    EXPECT_LE(button->labelWidget()->bounds()->width, 40);

    // A box too small for any character ends with an empty caption.
    auto* tiny = canvas->addBelow(new gui::LabelButton(1, false, "WIDE", gui::fontMedium, 0));
    EXPECT_EQ(tiny->labelWidget()->getText(), "");
    // Several-byte characters are dropped whole.
    auto* accents =
        canvas->addBelow(new gui::LabelButton(20, false, "ÉÉÉÉÉÉÉÉ", gui::fontMedium, 0));
    const std::string kept = accents->labelWidget()->getText();
    // Each É takes two bytes in UTF-8, so the full caption has 16. Fewer means it was shortened,
    // and an even count means no character was cut in half.
    EXPECT_LT(kept.size(), 16u);
    EXPECT_EQ(kept.size() % 2, 0u);
}

// A label button shows its label's back while its value is true, from construction on. A label
// toggle must not do this, so its label's back stays off even after the value is set to true.
TEST_F(Controls, LabelButtonValueShowsTheCaptionShadow) {
    auto canvas = makeCanvas();
    auto* button = canvas->addBelow(new gui::LabelButton(0, true, "B", gui::fontMedium, 0));
    auto* toggle = canvas->addBelow(new gui::LabelToggle(0, false, "T", gui::fontMedium, 0));
    EXPECT_TRUE(button->labelWidget()->isBackShown());
    button->setValue(false);
    EXPECT_FALSE(button->labelWidget()->isBackShown());
    toggle->setValue(true);
    EXPECT_FALSE(toggle->labelWidget()->isBackShown());
}

TEST_F(Controls, PaddingAndVisibilityReachTheLabel) {
    auto canvas = makeCanvas();
    auto* toggle = canvas->addBelow(new gui::Toggle(0, 0, 16, 16, false, "T", gui::fontMedium));
    auto* button = canvas->addBelow(new gui::Button("B", false, 16, 16, 0, 0, gui::fontMedium));
    toggle->labelWidget()->setPaddedShown(true);
    // Turning on the toggle's own padded outline turns its label's off, although the label's was
    // set just before. The button below leaves its label's setting alone when its own is turned
    // off.
    toggle->setPaddedShown(true);
    EXPECT_TRUE(toggle->isPaddedShown());
    EXPECT_FALSE(toggle->labelWidget()->isPaddedShown());
    button->labelWidget()->setPaddedShown(true);
    button->setPaddedShown(false);
    EXPECT_TRUE(button->labelWidget()->isPaddedShown());

    toggle->setVisible(false);
    EXPECT_FALSE(toggle->labelWidget()->isVisible());
    // The point is inside the box, so the miss comes from the toggle being hidden.
    EXPECT_FALSE(toggle->hitTest(10, 10));
    toggle->setVisible(true);
    EXPECT_TRUE(toggle->labelWidget()->isVisible());
}

// ---- image toggle ------------------------------------------------------------

class ImageToggleLook : public GuiTest {
protected:
    // Writes the picture that the tests load. The matrix takes rows before columns, so this is 22
    // wide and 18 high, matching the toggles' size. EXPECT is used because googletest's ASSERT
    // macros return from the function, which a constructor does not allow.
    ImageToggleLook() {
        cv::Mat play(18, 22, CV_8UC4, cv::Scalar(255, 255, 255, 255));
        EXPECT_TRUE(cv::imwrite(dir.file("play.png"), play));
    }
    // Members are built before the constructor's body runs, so the folder already exists when the
    // picture is written into it.
    testsupport::TempDir dir;
};

// The picture is drawn once per tint, and the tints are listed in drawing order. When the toggle
// is off, the back colour comes first and a highlight goes over it. When it is on, the hover
// highlight goes under the fill, but the pressed highlight goes over it. The four colours all
// differ, so a mix-up shows in the comparison.
TEST_F(ImageToggleLook, PictureTintedByValueAndState) {
    const kit::Color back(1, 0, 0, 10), outlineHi(2, 0, 0, 20), fill(3, 0, 0, 30),
        fillHi(4, 0, 0, 40);
    struct Case {
        const char* title;
        bool value;
        std::vector<Input> inputs;
        std::vector<kit::Color> tints;
    };
    const Case cases[] = {
        {"off, normal", false, {}, {back}},
        {"off, over", false, {moveTo(10, 10)}, {back, outlineHi}},
        {"off, down", false, {pressAt(10, 10)}, {back, fillHi}},
        {"on, normal", true, {}, {fill}},
        {"on, over", true, {moveTo(10, 10)}, {outlineHi, fill}},
        {"on, down", true, {pressAt(10, 10)}, {fill, fillHi}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto canvas = makeCanvas();
        auto* toggle = canvas->addBelow(new gui::ImageToggle(
            0, 0, 22, 18, c.value, dir.file("play.png"), "PLAY", gui::fontMedium));
        toggle->setBackColor(back);
        toggle->setOutlineHighlightColor(outlineHi);
        toggle->setFillColor(fill);
        toggle->setFillHighlightColor(fillHi);
        send(c.inputs);
        // Comes after the input, so that drawing calls made before this point cannot add tints to
        // the list.
        recorder.reset();
        toggle->draw();
        std::vector<kit::Color> tints;
        for (const auto& call : recorder.ofKind(Kind::image)) {
            EXPECT_EQ(call.image, toggle->picture());
            // Every pass covers the whole box at (4, 4), so the tints lie exactly on top of each
            // other.
            EXPECT_EQ(call.rect, (kit::Rectangle{4, 4, 22, 18}));
            tints.push_back(call.color);
        }
        EXPECT_EQ(tints, c.tints);
        // The look comes from tinted pictures alone: no back, fill or outline rectangle may be
        // drawn.
        EXPECT_TRUE(recorder.ofKind(Kind::rect).empty());
    }
}

TEST_F(ImageToggleLook, OneClickTurnsItOnAndReportsOnce) {
    auto canvas = makeCanvas();
    ChangeLog log;
    log.listenTo(*canvas);
    auto* toggle = canvas->appendImageToggle("PLAY_MAIN_BT", dir.file("play.png"), false, 22, 18, 0,
                                             0, gui::fontLarge);
    EXPECT_EQ(toggle->getKind(), gui::kindImageToggle);
    // The large font was asked for above, yet the label of an appended image toggle has the medium
    // one.
    EXPECT_EQ(toggle->labelWidget()->getFontKind(), gui::fontMedium);
    // The box is 22 by 18 at (4, 4); 2 of padding on each side gives 26 by 22 starting at (2, 2).
    EXPECT_EQ(absolute(*toggle->paddedBounds()), (kit::Rectangle{2, 2, 26, 22}));
    click(10, 10);
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_TRUE(log.reports[0].value);
    EXPECT_EQ(log.reports[0].widget, toggle);
}

// The padded rectangle must be right from construction on. With no canvas to offset it, the box is
// at the origin, so 2 of padding puts its corner at (-2, -2).
TEST_F(ImageToggleLook, PaddedRectangleBeforeAdding) {
    gui::ImageToggle toggle(0, 0, 22, 18, false, dir.file("play.png"), "P", gui::fontMedium);
    EXPECT_EQ(absolute(*toggle.paddedBounds()), (kit::Rectangle{-2, -2, 26, 22}));
}

// A picture that cannot be loaded affects the drawing alone. The click area and the reports come
// from the given size, so the toggle can still be used.
TEST_F(ImageToggleLook, MissingPictureDrawsNothingButStillWorks) {
    auto canvas = makeCanvas();
    ChangeLog log;
    log.listenTo(*canvas);
    auto* toggle = canvas->appendImageToggle("P", dir.file("absent.png"), false, 22, 18, 0, 0,
                                             gui::fontMedium);
    // Cleared before a draw of the whole canvas, so the absence of image calls holds for
    // everything on it.
    recorder.reset();
    canvas->draw();
    EXPECT_TRUE(recorder.ofKind(Kind::image).empty());
    click(10, 10);
    EXPECT_TRUE(toggle->getValue());
    EXPECT_EQ(log.reports.size(), 1u);
}

}  // namespace
