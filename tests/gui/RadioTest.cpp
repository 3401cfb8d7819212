// The radio group: layout, registration of its options, activation and clicks.

#include "GuiFixture.h"
#include "gui/Radio.h"

namespace {

using namespace guitest;

// The expected sizes and the column counts below are worked out for eight options, so adding or
// removing one changes those numbers.
const std::vector<std::string> speeds = {"0.25x", "0.5x", "1.0x", "2.0x",
                                         "3.0x",  "5.0x", "8.0x", "10.0x"};

class RadioTest : public GuiTest {
protected:
    // The log is declared after the canvas and so is built later; by the time the body runs, both
    // exist and can be connected.
    RadioTest() : canvas(makeCanvas(0, 0, 1000, 200)) { log.listenTo(*canvas); }

    // The canvas builds, places and keeps the group; the pointer returned is only for looking at
    // it and must not be deleted.
    gui::Radio* addSpeeds(int orientation = gui::orientationHorizontal) {
        return canvas->appendRadio("RADIO", speeds, orientation, gui::fontSmall);
    }
    // Returns null for an unknown name. The tests use the result without checking it, so they must
    // pass a name from speeds.
    gui::Toggle* option(gui::Radio* radio, const std::string& name) {
        for (gui::Toggle* t : radio->getToggles())
            if (t->getName() == name) return t;
        return nullptr;
    }
    // Aims at the middle of the option's box in window coordinates: a 16 x 16 box at (4, 4) is
    // clicked at (12, 12).
    void clickOption(gui::Toggle* t) {
        const gui::Rect& r = *t->bounds();
        click(r.absoluteX() + r.width / 2, r.absoluteY() + r.height / 2);
    }
    // Asks each toggle for its own value instead of trusting getActive(), so two options on at
    // once, or none, would be seen.
    std::vector<std::string> optionsOn(gui::Radio* radio) {
        std::vector<std::string> on;
        for (gui::Toggle* t : radio->getToggles())
            if (t->getValue()) on.push_back(t->getName());
        return on;
    }

    std::unique_ptr<gui::Canvas> canvas;
    ChangeLog log;
};

// Builds a group without a canvas: the toggles exist and are embedded from the start, and none is
// active until one is chosen.
TEST_F(RadioTest, ConstructionMakesOneEmbeddedToggleOffPerOption) {
    gui::Radio radio("R", {"a", "b"}, gui::orientationVertical, 16, 16, 0, 0, gui::fontSmall);
    EXPECT_EQ(radio.getKind(), gui::kindRadio);
    EXPECT_FALSE(radio.isBackShown());
    ASSERT_EQ(radio.getToggles().size(), 2u);
    for (gui::Toggle* t : radio.getToggles()) {
        EXPECT_TRUE(t->isEmbedded());
        EXPECT_FALSE(t->getValue());
        EXPECT_EQ(t->getKind(), gui::kindToggle);
    }
    EXPECT_EQ(radio.getActive(), nullptr);
}

TEST_F(RadioTest, HorizontalLayout) {
    auto* radio = addSpeeds();
    float x = 0;
    for (gui::Toggle* t : radio->getToggles()) {
        SCOPED_TRACE(t->getName());
        // The label's padded width: its text plus 2 on each side.
        const float labelPadded = textWidth(*canvas, gui::fontSmall, t->getName()) + 4;
        EXPECT_EQ(t->bounds()->x, x);
        EXPECT_EQ(t->bounds()->y, 0);
        // A text 20 wide gives a padded label of 24 and an option of 16 + 24 + 6 = 46, which is
        // also the distance to the next option.
        EXPECT_EQ(t->paddedBounds()->width, 16 + labelPadded + 6);
        x += t->paddedBounds()->width;
    }
    // After the loop x is the sum of the padded widths. Two options of 46 would give 92: the
    // group's bounds are 90 wide and its padded rectangle 94.
    EXPECT_EQ(radio->bounds()->width, x - 2);
    EXPECT_EQ(radio->bounds()->height, 18);
    EXPECT_EQ(radio->paddedBounds()->width, x + 2);
    EXPECT_EQ(radio->paddedBounds()->height, 22);
    // Options are positioned inside the group, which the canvas placed at (4, 4).
    EXPECT_EQ(radio->getToggles()[1]->bounds()->absoluteX(),
              4 + radio->getToggles()[0]->paddedBounds()->width);
}

TEST_F(RadioTest, VerticalLayout) {
    auto* radio = addSpeeds(gui::orientationVertical);
    float y = 0, widest = 0;
    for (gui::Toggle* t : radio->getToggles()) {
        EXPECT_EQ(t->bounds()->x, 0);
        EXPECT_EQ(t->bounds()->y, y);
        // Each option takes 20: its box of 16 plus a padding of 2 above and below.
        y += 20;
        widest = std::max(widest, t->paddedBounds()->width);
    }
    // In a column the widest option alone sets the width; the heights add up instead.
    EXPECT_EQ(radio->bounds()->width, widest - 2);
    EXPECT_EQ(radio->bounds()->height, 8 * 20 - 2);
}

TEST_F(RadioTest, ColumnsWrapTheRowOntoRowsBelowAndBack) {
    auto* radio = addSpeeds();
    // Kept from before any wrapping, to show at the end that the single row comes back exactly.
    const float oneRowWidth = radio->bounds()->width;
    const std::vector<gui::Toggle*> toggles = radio->getToggles();
    // Goes from three columns down to one and up to four on the same group, so positions left over
    // from the layout before would be noticed.
    for (int columns : {3, 1, 4}) {
        SCOPED_TRACE(columns);
        radio->setColumns(columns);
        EXPECT_EQ(radio->getColumns(), columns);
        float widest = 0;
        for (std::size_t i = 0; i < toggles.size(); ++i) {
            const gui::Toggle* t = toggles[i];
            // Options fill row by row: with three columns, option 7 is in column 1 of row 2, at y
            // = 40.
            const std::size_t column = i % columns, row = i / columns;
            // Each row starts at the left and follows on from the option before.
            const float x =
                column == 0 ? 0
                            : toggles[i - 1]->bounds()->x + toggles[i - 1]->paddedBounds()->width;
            EXPECT_EQ(t->bounds()->x, x) << t->getName();
            EXPECT_EQ(t->bounds()->y, row * 20.0f) << t->getName();
            widest = std::max(widest, x + t->paddedBounds()->width);
        }
        // Division rounded up, so a part-filled last row counts: (8 + 3 - 1) / 3 = 3 rows for
        // three columns, and 2 rows for four.
        const std::size_t rows = (toggles.size() + columns - 1) / columns;
        EXPECT_EQ(radio->bounds()->width, widest - 2);
        EXPECT_EQ(radio->bounds()->height, rows * 20.0f - 2);
        EXPECT_EQ(radio->paddedBounds()->height, rows * 20.0f + 2);
    }
    // Options on a lower row are still clicked and reported.
    clickOption(option(radio, "10.0x"));
    EXPECT_EQ(optionsOn(radio), std::vector<std::string>{"10.0x"});
    EXPECT_EQ(log.names(), std::vector<std::string>{"10.0x"});
    // As many columns as options, or none, is the one row again.
    for (int columns : {8, 0}) {
        radio->setColumns(columns);
        EXPECT_EQ(radio->bounds()->width, oneRowWidth);
        EXPECT_EQ(radio->bounds()->height, 18);
        EXPECT_EQ(toggles.back()->bounds()->y, 0);
    }
}

TEST_F(RadioTest, OptionsAreRegisteredBeforeTheGroup) {
    auto* radio = addSpeeds();
    // Each option takes two places, its toggle and its label, and the group one more: 2 * 8 + 1 =
    // 17. The assertion also protects the indexing below.
    ASSERT_EQ(canvas->widgetCount(), 2 * speeds.size() + 1);
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        gui::Toggle* t = radio->getToggles()[i];
        EXPECT_EQ(canvas->widgetAt(2 * i), t);
        EXPECT_EQ(canvas->widgetAt(2 * i + 1), t->labelWidget());
        // The id is the widget's index in the canvas's list, so it goes up by two from one option
        // to the next.
        EXPECT_EQ(t->getId(), static_cast<int>(2 * i));
        EXPECT_EQ(t->labelWidget()->getFont(), canvas->fontOf(gui::fontSmall));
        EXPECT_EQ(t->getParent(), radio);
    }
    EXPECT_EQ(canvas->widgetAt(2 * speeds.size()), radio);
    EXPECT_EQ(canvas->findWidget("RADIO"), radio);
    EXPECT_EQ(canvas->findWidget("2.0x"), option(radio, "2.0x"));
    const std::vector<gui::Toggle*> toggles = radio->getToggles();
    // Copied into a vector of the base type so that the two lists can be compared. Labels and the
    // group itself are not value widgets.
    std::vector<gui::Widget*> expected(toggles.begin(), toggles.end());
    EXPECT_EQ(canvas->getValueWidgets(), expected);
}

TEST_F(RadioTest, ClickingAnOptionSwitchesAndReportsTheOption) {
    auto* radio = addSpeeds();
    radio->activate("1.0x");
    // Activating from code is silent; only the clicks further down are reported.
    EXPECT_TRUE(log.reports.empty());
    EXPECT_EQ(radio->getActive(), option(radio, "1.0x"));

    clickOption(option(radio, "2.0x"));
    EXPECT_EQ(optionsOn(radio), std::vector<std::string>{"2.0x"});
    ASSERT_EQ(log.reports.size(), 1u);
    // Listeners are given the option that was clicked and not the group around it.
    EXPECT_EQ(log.reports[0].widget, option(radio, "2.0x"));

    // Clicking the option that is on leaves it on and still reports.
    clickOption(option(radio, "2.0x"));
    EXPECT_EQ(optionsOn(radio), std::vector<std::string>{"2.0x"});
    EXPECT_EQ(log.names(), (std::vector<std::string>{"2.0x", "2.0x"}));
}

TEST_F(RadioTest, PressOnAnOptionReleasedElsewhereDoesNothing) {
    auto* radio = addSpeeds();
    radio->activate("1.0x");
    const gui::Rect& r = *option(radio, "5.0x")->bounds();
    // Presses in the middle of the 16 x 16 box and lets go far below the row. The press alone must
    // change nothing, since a click counts only on release over the option.
    send({pressAt(r.absoluteX() + 8, r.absoluteY() + 8), dragTo(900, 150), releaseAt(900, 150)});
    EXPECT_TRUE(log.reports.empty());
    EXPECT_EQ(optionsOn(radio), std::vector<std::string>{"1.0x"});
}

TEST_F(RadioTest, ActivationByName) {
    auto* radio = addSpeeds();
    radio->activate("1.0x");
    EXPECT_EQ(optionsOn(radio), std::vector<std::string>{"1.0x"});
    radio->activate("nope");
    // An unknown name turns every option off, yet getActive() still returns the one activated
    // before. The two can therefore disagree.
    EXPECT_TRUE(optionsOn(radio).empty());
    EXPECT_EQ(radio->getActive(), option(radio, "1.0x"));
    EXPECT_TRUE(log.reports.empty());
}

TEST_F(RadioTest, ReportOwnChangeReportsTheActiveOption) {
    auto* radio = addSpeeds();
    // With no active option there is nothing to report, and the call must cope with that.
    radio->reportOwnChange();
    EXPECT_TRUE(log.reports.empty());
    radio->activate("5.0x");
    radio->reportOwnChange();
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].widget, option(radio, "5.0x"));
}

TEST_F(RadioTest, HidingTheGroupHidesEveryOptionAndLabel) {
    auto* radio = addSpeeds();
    radio->setVisible(false);
    for (gui::Toggle* t : radio->getToggles()) {
        EXPECT_FALSE(t->isVisible());
        EXPECT_FALSE(t->labelWidget()->isVisible());
    }
    // The hidden option keeps its bounds, so the click lands exactly where it was and still has no
    // effect.
    clickOption(option(radio, "2.0x"));
    EXPECT_TRUE(log.reports.empty());
}

TEST_F(RadioTest, RemovingTheGroupRemovesItsOptions) {
    auto* radio = addSpeeds();
    canvas->addBelow(new gui::Toggle(0, 0, 16, 16, false, "OTHER", gui::fontSmall));
    // From here on neither the group nor its options may be used through the old pointers; the
    // checks go through the canvas alone.
    canvas->removeChild(radio);
    EXPECT_EQ(canvas->widgetCount(), 2u);  // the other toggle and its label
    EXPECT_EQ(canvas->findWidget("2.0x"), nullptr);
    EXPECT_EQ(canvas->getValueWidgets().size(), 1u);
    // Input and drawing both go through the canvas's widgets, so a removed option still listed
    // somewhere would be touched here.
    send({pressAt(50, 50), releaseAt(50, 50)});
    canvas->draw();
}

// No canvas takes the toggles over here, so the group has to free them itself when the unique_ptr
// ends.
TEST_F(RadioTest, GroupNeverAddedDeletesItsOptions) {
    // Nothing to assert beyond a clean run: the sanitizer build checks for leaks.
    auto radio = std::make_unique<gui::Radio>("R", speeds, gui::orientationHorizontal, 16, 16, 0, 0,
                                              gui::fontSmall);
    EXPECT_EQ(radio->getToggles().size(), speeds.size());
}

}  // namespace
