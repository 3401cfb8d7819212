// The slider: orientation, normalised value and range value, label text,
// pointer and arrow-key handling, painting and its degenerate ranges.

#include <cmath>

#include "GuiFixture.h"

namespace {

using namespace guitest;
using Kind = kit::DrawCall::Kind;

// The tests share one pattern: make a canvas, put a slider on it, attach a ChangeLog to the
// canvas, send input, then compare the slider's own values with what the log received. The log
// shows whether a change was reported; the getters show whether it happened, and several tests
// need the two to differ. Painting tests read the fixture's recorder instead.
class SliderTest : public GuiTest {
protected:
    /// A horizontal slider of 500 × 16 from 0 to 1000, placed at (4, 4).
    gui::Slider* addTimeSlider(gui::Canvas& canvas, float initial = 0) {
        return canvas.addBelow(new gui::Slider(500, 16, 0, 1000, initial, "TIME: "));
    }
};

TEST_F(SliderTest, OrientationFollowsTheSize) {
    EXPECT_EQ(gui::Slider(500, 16, 0, 1, 0, "h").getKind(), gui::kindSliderHorizontal);
    EXPECT_EQ(gui::Slider(16, 500, 0, 1, 0, "v").getKind(), gui::kindSliderVertical);
    // A tie counts as vertical, so a slider is horizontal only when it is wider than it is high.
    EXPECT_EQ(gui::Slider(20, 20, 0, 1, 0, "square").getKind(), gui::kindSliderVertical);
}

TEST_F(SliderTest, ConstructionAndLabelText) {
    gui::Slider* slider = new gui::Slider(500, 16, 0, 1000, 0, "TIME: ");
    EXPECT_EQ(slider->getNormalizedValue(), 0);
    // The default step is 10 on a range of 1000, a hundredth of it, and the arrow-key cases below
    // rely on that: 500 becomes 510 or 490.
    EXPECT_EQ(slider->getIncrement(), 10);
    EXPECT_EQ(slider->labelWidget()->getName(), "TIME:  LABEL");
    // Until the slider joins a canvas, its label holds the text for the maximum, although the
    // value is 0. The colon is doubled because the slider adds its own after a name that already
    // ends in one.
    EXPECT_EQ(slider->labelWidget()->getText(), "TIME: : 1000.00");
    EXPECT_EQ(slider->labelWidget()->getFontKind(), gui::fontSmall);

    auto canvas = makeCanvas();
    canvas->addBelow(slider);
    EXPECT_EQ(slider->labelWidget()->getText(), "TIME: : 0.00");
    // The padded rectangle spans bar and label and is as wide as the widest text.
    const gui::Label& label = *slider->labelWidget();
    const float widest = textWidth(*canvas, gui::fontSmall, "TIME: : 1000.00") + 4;
    // The label's y counts from the slider, not from the canvas: the bar's height of 16 and a gap
    // of 2.
    EXPECT_EQ(label.bounds()->y, 16 + 2);
    EXPECT_EQ(slider->paddedBounds()->height, label.paddedBounds()->height + 16 + 2);
    // Padding adds 2 on either side, so the bar of 500 needs 504; the label's text gets the same 4
    // above.
    EXPECT_EQ(slider->paddedBounds()->width, std::max(504.0f, widest));
}

TEST_F(SliderTest, InitialValueIsPulledIntoTheRange) {
    // No canvas is involved here, so the clamping has to happen in the constructor itself.
    gui::Slider above(500, 16, 0, 1000, 1500, "a");
    EXPECT_EQ(above.getNormalizedValue(), 1);
    EXPECT_EQ(above.getRangeValue(), 1000);
    gui::Slider below(500, 16, 0, 1000, -5, "b");
    EXPECT_EQ(below.getNormalizedValue(), 0);
}

TEST_F(SliderTest, SetValueClampsAndRelabelsWithoutReporting) {
    auto canvas = makeCanvas();
    ChangeLog log;
    log.listenTo(*canvas);
    auto* slider = addTimeSlider(*canvas);
    // With a step of 1, the 250.7 set next must still come back unrounded: the increment does not
    // snap values given to setValue.
    slider->setIncrement(1);
    slider->setValue(250.7f);
    EXPECT_FLOAT_EQ(slider->getRangeValue(), 250.7f);
    EXPECT_EQ(slider->labelWidget()->getText(), "TIME: : 250.70");
    slider->setValue(2000);
    EXPECT_EQ(slider->getRangeValue(), 1000);
    slider->setValue(-3);
    EXPECT_EQ(slider->getRangeValue(), 0);
    EXPECT_TRUE(log.reports.empty());
    // An explicit report does reach the log, which proves that it was connected and that its
    // emptiness after three setValue calls means something.
    slider->reportOwnChange();
    EXPECT_EQ(log.reports.size(), 1u);
}

TEST_F(SliderTest, NewMaximumKeepsTheRangeValueOrClampsItWithoutReporting) {
    auto canvas = makeCanvas();
    ChangeLog log;
    log.listenTo(*canvas);
    auto* slider = addTimeSlider(*canvas);
    slider->setValue(250);
    slider->setMaximum(2000);  // a longer range: the same value, half as far along
    EXPECT_EQ(slider->getMaximum(), 2000);
    EXPECT_FLOAT_EQ(slider->getRangeValue(), 250);
    // 250 / 2000 = 0.125. Keeping the old normalised value of 0.25 instead would have moved the
    // range value to 500.
    EXPECT_FLOAT_EQ(slider->getNormalizedValue(), 0.125f);
    EXPECT_EQ(slider->labelWidget()->getText(), "TIME: : 250.00");
    slider->setMaximum(100);  // shorter than the value: it moves to the new end
    EXPECT_FLOAT_EQ(slider->getRangeValue(), 100);
    EXPECT_FLOAT_EQ(slider->getNormalizedValue(), 1);
    EXPECT_TRUE(log.reports.empty());
}

TEST_F(SliderTest, ANewWidthKeepsTheRangeAndTheValueAndMapsThePointerOnTheNewBar) {
    auto canvas = makeCanvas();
    ChangeLog log;
    log.listenTo(*canvas);
    auto* slider = addTimeSlider(*canvas);
    slider->setValue(250);
    // The narrowest width, 20, is still more than the height of 16, so the slider has no reason to
    // turn vertical in any round.
    for (float width : {300.0f, 1090.0f, 20.0f}) {
        SCOPED_TRACE(width);
        slider->setWidth(width);
        EXPECT_EQ(slider->bounds()->width, width);
        EXPECT_EQ(slider->getMinimum(), 0);
        EXPECT_EQ(slider->getMaximum(), 1000);
        EXPECT_FLOAT_EQ(slider->getRangeValue(), 250);
        // The padded rectangle spans the bar, and the label however short the bar.
        const float labelWidth = slider->labelWidget()->paddedBounds()->width;
        EXPECT_EQ(slider->paddedBounds()->width, std::max(width + 4, labelWidth));
        EXPECT_EQ(slider->getKind(), gui::kindSliderHorizontal);
    }
    EXPECT_TRUE(log.reports.empty());
    // Three quarters along the new bar is three quarters of the range.
    slider->setWidth(300);
    // 225 / 300 = 0.75, hence 750. A slider that still measured against its first width of 500
    // would give 225 / 500 = 0.45, hence 450.
    click(4 + 225, 12);
    // This must stop the test when nothing was reported, since back() on an empty vector is
    // undefined.
    ASSERT_FALSE(log.reports.empty());
    EXPECT_FLOAT_EQ(log.reports.back().rangeValue, 750);
}

// One row sends its inputs in order to a new slider at 0. The reported list must match in full, in
// order and length, so an empty list demands silence.
struct PointerCase {
    const char* title;
    std::vector<Input> inputs;
    std::vector<float> reported;  // normalised values
    int finalState;
};

TEST_F(SliderTest, PointerSequences) {
    const float cy = 12;  // the bar spans y 4..20
    // The bar starts at x 4 and is 500 wide, so x 254 gives 250 / 500 = 0.5. A press inside
    // captures the pointer: later drags and the release each report, even from outside, with
    // positions clamped to 0 or 1. A press outside captures nothing, even when dragged across the
    // bar. The border itself is outside, so a press at x 4 is ignored.
    const PointerCase cases[] = {
        {"press in the middle", {pressAt(254, cy)}, {0.5f}, gui::stateDown},
        {"press, drag far left, release there",
         {pressAt(254, cy), dragTo(0, cy), releaseAt(0, cy)},
         {0.5f, 0, 0},
         gui::stateOver},
        {"drag out of the canvas keeps following",
         {pressAt(254, cy), dragTo(900, 500), releaseAt(900, 500)},
         {0.5f, 1, 1},
         gui::stateOver},
        {"press outside, drag across",
         {pressAt(300, 100), dragTo(254, cy), dragTo(400, cy)},
         {},
         gui::stateNormal},
        {"release without a press", {releaseAt(254, cy)}, {}, gui::stateNormal},
        {"hover", {moveTo(254, cy)}, {}, gui::stateOver},
        {"edge is outside", {pressAt(4, cy)}, {}, gui::stateNormal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto canvas = makeCanvas();
        ChangeLog log;
        log.listenTo(*canvas);
        auto* slider = addTimeSlider(*canvas);
        send(c.inputs);
        std::vector<float> values;
        for (const Report& r : log.reports) {
            EXPECT_EQ(r.widget, slider);
            values.push_back(r.normalized);
        }
        // The vectors are compared exactly, which works because 0, 0.5 and 1 have exact float
        // forms; a new row with a value such as 0.3 could fail on rounding.
        EXPECT_EQ(values, c.reported);
        EXPECT_EQ(slider->getState(), c.finalState);
    }
}

struct KeyCase {
    const char* title;
    float initial;
    std::vector<Input> before;
    int key;
    bool reported;
    float after;
};

TEST_F(SliderTest, ArrowKeysOnlyWhileHovered) {
    // Every key press here is sent once. At the maximum, 1000 + 10 is clamped back to 1000 and
    // still reported. In the pressed row the pointer sits at x 254, which itself means 500, so an
    // unchanged 500 shows that the key was ignored.
    const KeyCase cases[] = {
        {"right raises", 500, {moveTo(100, 12)}, kit::keyRight, true, 510},
        {"up raises", 500, {moveTo(100, 12)}, kit::keyUp, true, 510},
        {"left lowers", 500, {moveTo(100, 12)}, kit::keyLeft, true, 490},
        {"down lowers", 500, {moveTo(100, 12)}, kit::keyDown, true, 490},
        {"at the maximum still reports", 1000, {moveTo(100, 12)}, kit::keyUp, true, 1000},
        {"other keys do nothing", 500, {moveTo(100, 12)}, 'd', false, 500},
        {"not hovered", 500, {moveTo(300, 100)}, kit::keyRight, false, 500},
        {"while pressed", 500, {pressAt(254, 12), dragTo(254, 12)}, kit::keyRight, false, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto canvas = makeCanvas();
        auto* slider = addTimeSlider(*canvas, c.initial);
        send(c.before);
        // The log is attached only after the preparing inputs, because a press and a drag report
        // changes of their own and would be counted as the key's.
        ChangeLog log;
        log.listenTo(*canvas);
        send(keyPress(c.key));
        EXPECT_EQ(log.reports.size(), c.reported ? 1u : 0u);
        EXPECT_FLOAT_EQ(slider->getRangeValue(), c.after);
    }
}

TEST_F(SliderTest, HighlightsFollowTheState) {
    auto canvas = makeCanvas();
    auto* slider = addTimeSlider(*canvas);
    gui::Label& label = *slider->labelWidget();
    send(moveTo(100, 12));
    EXPECT_TRUE(slider->isOutlineHighlightShown());
    EXPECT_FALSE(slider->isFillHighlightShown());
    EXPECT_TRUE(label.isFillShown());
    send(pressAt(100, 12));
    EXPECT_TRUE(slider->isOutlineHighlightShown());
    EXPECT_TRUE(slider->isFillHighlightShown());
    EXPECT_FALSE(label.isFillShown());
    EXPECT_TRUE(label.isFillHighlightShown());
    // No release is sent: a plain move off the bar ends the pressed look, whereas a drag would
    // keep the slider captured.
    send(moveTo(300, 100));
    EXPECT_FALSE(slider->isOutlineHighlightShown() || slider->isFillHighlightShown());
    EXPECT_TRUE(label.isFillShown());
}

TEST_F(SliderTest, HorizontalBarFillsFromTheLeft) {
    auto canvas = makeCanvas();
    auto* slider = addTimeSlider(*canvas, 250);
    slider->setFillColor(kit::Color(1, 2, 3, 4));
    // Clearing the recorder just before drawing leaves only this draw's calls to count.
    recorder.reset();
    slider->draw();
    const auto rects = recorder.ofKind(Kind::rect);
    ASSERT_EQ(rects.size(), 2u);  // back, bar
    EXPECT_EQ(rects[0].rect, (kit::Rectangle{4, 4, 500, 16}));
    // 250 of 1000 fills a quarter of the bar: 500 × 0.25 = 125.
    EXPECT_EQ(rects[1].rect, (kit::Rectangle{4, 4, 125, 16}));
    EXPECT_EQ(rects[1].color, kit::Color(1, 2, 3, 4));
}

TEST_F(SliderTest, VerticalSliderFillsFromTheBottomAndWritesItsValueWhilePressed) {
    auto canvas = makeCanvas(0, 0, 600, 600);
    auto* slider = canvas->addBelow(new gui::Slider(16, 500, 0, 100, 0, "VOL"));
    // Unlike a horizontal slider, a vertical one keeps its value out of the label; the value is
    // painted beside the bar during a press.
    EXPECT_EQ(slider->labelWidget()->getText(), "VOL");
    ChangeLog log;
    log.listenTo(*canvas);
    // The bar spans y 4..504 and its value grows upwards: y 6 gives (504 - 6) / 500 = 0.996, y 503
    // gives 0.002 and y 254 gives 0.5.
    send(pressAt(12, 6));  // near the top
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_GT(log.reports[0].normalized, 0.99f);
    send(dragTo(12, 503));  // near the bottom
    EXPECT_LT(slider->getNormalizedValue(), 0.01f);
    send(dragTo(12, 254));  // the middle
    const float v = slider->getNormalizedValue();
    EXPECT_NEAR(v, 0.5f, 0.001f);

    recorder.reset();
    slider->draw();
    const auto rects = recorder.ofKind(Kind::rect);
    ASSERT_EQ(rects.size(), 4u);  // back, outline highlight, bar, highlighted bar
    // The bar is anchored at its bottom edge, y 504, and its negative height makes it grow
    // upwards, by about 250 here. The expected numbers use the measured v, so small rounding in
    // the drag does not matter.
    EXPECT_EQ(rects[2].rect, (kit::Rectangle{4, 504, 16, -(500 * v)}));
    const auto texts = recorder.ofKind(Kind::text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, slider->formatValue(slider->getRangeValue()));
    EXPECT_EQ(texts[0].x, std::floor(16 + 4 + 2.0f));
    const float lh = slider->labelWidget()->bounds()->height;
    // The text follows the top of the filled part, 4 + 500 - 250 = 254 at half way, shifted down
    // by half the label's height.
    EXPECT_EQ(texts[0].y, std::floor(lh * 0.5f + 4 + 500 - v * 500));
    EXPECT_EQ(texts[0].color, slider->getColor(gui::colorFillHighlight));

    send(releaseAt(12, 254));
    recorder.reset();
    slider->draw();
    EXPECT_TRUE(recorder.ofKind(Kind::text).empty());
}

TEST_F(SliderTest, EmptyRangeNeverDividesByZero) {
    auto canvas = makeCanvas();
    ChangeLog log;
    log.listenTo(*canvas);
    // With both ends at 5, normalising would divide by a range of 0. The slider settles on
    // normalised 0 and range value 5 instead, whatever value it is given.
    auto* slider = canvas->addBelow(new gui::Slider(500, 16, 5, 5, 7, "FLAT"));
    EXPECT_EQ(slider->getNormalizedValue(), 0);
    EXPECT_EQ(slider->getRangeValue(), 5);
    EXPECT_EQ(slider->getIncrement(), 0);
    slider->setValue(100);
    EXPECT_EQ(slider->getNormalizedValue(), 0);
    // The hover reports nothing; the key and the press report once each, although neither can
    // change the value. On a real range, x 300 would mean 296 / 500 = 0.592.
    send({moveTo(100, 12), keyPress(kit::keyRight), pressAt(300, 12)});
    EXPECT_EQ(log.reports.size(), 2u);
    EXPECT_EQ(slider->getRangeValue(), 5);
    EXPECT_EQ(slider->labelWidget()->getText(), "FLAT: 5.00");
}

TEST_F(SliderTest, ZeroSizeSliderIsNeverPressed) {
    auto canvas = makeCanvas();
    ChangeLog log;
    log.listenTo(*canvas);
    auto* slider = canvas->addBelow(new gui::Slider(0, 0, 0, 10, 3, "NONE"));
    // The press is aimed at the slider's own corner, the likeliest point to hit; a bar without
    // area has no point strictly inside.
    const float x = slider->bounds()->absoluteX(), y = slider->bounds()->absoluteY();
    send({pressAt(x, y), dragTo(x + 1, y + 1), releaseAt(x, y)});
    EXPECT_TRUE(log.reports.empty());
    // Dividing a pointer offset by the width of 0 would leave an infinity or NaN here.
    EXPECT_TRUE(std::isfinite(slider->getRangeValue()));
}

TEST_F(SliderTest, LabelNeverPaintsPaddingOfItsOwn) {
    auto canvas = makeCanvas();
    auto* slider = addTimeSlider(*canvas);
    // Padding is requested both on the label directly and through the slider, and neither may
    // switch it on for the label: the slider's padded rectangle already spans it.
    slider->labelWidget()->setPaddedShown(true);
    slider->setPaddedShown(true);
    EXPECT_TRUE(slider->isPaddedShown());
    EXPECT_FALSE(slider->labelWidget()->isPaddedShown());
}

}  // namespace
