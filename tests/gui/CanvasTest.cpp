// The canvas: placement, lookup, removal, fitting and centring, colours, its
// registration with the kit's events and the routing of input and changes.

#include "GuiFixture.h"
#include "gui/Label.h"
#include "gui/LabelToggle.h"
#include "gui/Spacer.h"
#include "gui/Toggle.h"

namespace {

using namespace guitest;
using Kind = kit::DrawCall::Kind;

/// A widget that counts what the canvas routes to it.
class Probe : public gui::Spacer {
public:
    // The spacer starts at (0, 0) because the canvas places it when it is added. The name is what
    // findWidget() looks for, and two probes may share one.
    Probe(float w, float h, const std::string& probeName) : gui::Spacer(0, 0, w, h) {
        setName(probeName);
    }
    // None of these overrides calls the Spacer's version, so a probe only counts. A count of 1
    // means that exactly one call arrived, whatever the pointer's position.
    void update() override { ++updates; }
    void onMouseMove(int, int) override { ++moves; }
    void onMousePress(int, int, int) override { ++presses; }
    void onMouseDrag(int, int, int) override { ++drags; }
    void onMouseRelease(int, int, int) override { ++releases; }
    void onKeyPress(int) override { ++keys; }
    void onKeyRelease(int) override { ++keyReleases; }
    void onWindowResize(int, int) override { ++resizes; }
    int updates = 0, moves = 0, presses = 0, drags = 0, releases = 0, keys = 0, keyReleases = 0,
        resizes = 0;
};

class CanvasTest : public GuiTest {};

// ---- placement ---------------------------------------------------------------

TEST_F(CanvasTest, FirstWidgetGoesToSpacingFromTheCorner) {
    auto canvas = makeCanvas(10, 20, 600, 100);
    // The spacer's own (50, 50) is dropped for the first widget. It lands at (4, 4) within the
    // canvas, so its absolute x is 10 + 4 = 14.
    auto* below = canvas->addBelow(new gui::Spacer(50, 50, 30, 10));
    EXPECT_EQ(below->bounds()->x, 4);
    EXPECT_EQ(below->bounds()->y, 4);
    EXPECT_EQ(below->bounds()->absoluteX(), 14);

    auto other = makeCanvas(10, 20, 600, 100);
    auto* right = other->addRight(new gui::Spacer(50, 50, 30, 10));
    EXPECT_EQ(right->bounds()->x, 4);
    EXPECT_EQ(right->bounds()->y, 4);
}

// One placement and alignment pair with the position it must give. The coordinates are the
// widget's own rectangle, not its padded one.
struct PlaceCase {
    gui::Placement placement;
    gui::Alignment alignment;
    float x, y;  // expected, relative to the canvas
};

// Below and right start from the reference's padded edge and add 4: 2 + 24 + 4 = 30 and 2 + 54 + 4
// = 60. Above and left subtract the new widget's padded size instead, 2 − 14 = −12 and 2 − 34 =
// −32, and nothing clamps these to the canvas. With alignFree, below and above keep the widget's
// own x of 7, while right and left take the reference's y of 4. An edge alignment then overrides
// one axis, as in 400 − 30 − 4 = 366 for the right edge.
TEST_F(CanvasTest, PlacementAgainstTheLastWidget) {
    // Canvas at (100, 50), 400 × 300. The first widget, 50 × 20, lands at (4, 4)
    // with its padded rectangle at (2, 2), 54 × 24. The new widget is 30 × 10
    // (padded 34 × 14) and starts at (7, 9).
    const PlaceCase cases[] = {
        {gui::placeBelow, gui::alignLeft, 4, 2 + 24 + 4},
        {gui::placeBelow, gui::alignFree, 7, 30},
        {gui::placeRight, gui::alignFree, 2 + 54 + 4, 4},
        {gui::placeAbove, gui::alignFree, 7, 2 - 14},
        {gui::placeLeft, gui::alignFree, 2 - 34, 4},
        {gui::placeRight, gui::alignRight, 400 - 30 - 4, 4},
        {gui::placeRight, gui::alignTop, 60, 4},
        {gui::placeBelow, gui::alignBottom, 7, 300 - 10 - 4},
        {gui::placeAbove, gui::alignLeft, 4, -12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.placement) + "/" + std::to_string(c.alignment));
        // Each case needs a new canvas, since a widget is placed against the one added before it
        // and an earlier case would shift the reference.
        auto canvas = makeCanvas(100, 50, 400, 300);
        canvas->addBelow(new gui::Spacer(0, 0, 50, 20));
        auto* next =
            canvas->addPlaced(new gui::Spacer(7, 9, 30, 10), c.placement, c.alignment, false);
        EXPECT_EQ(next->bounds()->x, c.x);
        EXPECT_EQ(next->bounds()->y, c.y);
        EXPECT_EQ(next->bounds()->width, 30);  // only positions change
    }
}

// The first spacer's padded box ends at y 26 and the second widget sits at y 30, so its padded box
// starts at 28, which leaves 2. To the right the same sum holds: the padded box ends at x 56 and
// the next one starts at 58.
TEST_F(CanvasTest, GapBetweenPaddedRectanglesIsTwoPixels) {
    auto canvas = makeCanvas(0, 0, 400, 300);
    auto* a = canvas->addBelow(new gui::Spacer(0, 0, 50, 20));
    auto* b = canvas->addBelow(new gui::Spacer(0, 0, 50, 20));
    auto* c = canvas->addRight(new gui::Spacer(0, 0, 50, 20));
    const gui::Rect& pa = *a->paddedBounds();
    const gui::Rect& pb = *b->paddedBounds();
    const gui::Rect& pc = *c->paddedBounds();
    EXPECT_EQ(pb.absoluteY() - (pa.absoluteY() + pa.height), 2);
    EXPECT_EQ(pc.absoluteX() - (pb.absoluteX() + pb.width), 2);
}

TEST_F(CanvasTest, ImageToggleThenRightPlacement) {
    auto canvas = makeCanvas(0, 0, 400, 100);
    canvas->setPlacement(gui::placeRight);
    canvas->setAlignment(gui::alignFree);
    // The append call takes its place from the placement and alignment set on the canvas just
    // before, so those two lines have to come first.
    canvas->appendImageToggle("P", "absent.png", false, 22, 18, 0, 0, gui::fontMedium);
    auto* next = canvas->addRight(new gui::Spacer(0, 0, 10, 10));
    // The toggle is 22 wide, so its padded box is 26 wide and starts at x 2. The next widget comes
    // at 2 + 26 + 4 = 32, so the toggle's label adds nothing to the width.
    EXPECT_EQ(next->bounds()->x, 2 + 26 + 4);
    EXPECT_EQ(next->bounds()->y, 4);
}

TEST_F(CanvasTest, ZeroSizeWidgetIsNoReference) {
    auto canvas = makeCanvas(0, 0, 400, 300);
    canvas->addBelow(new gui::Spacer(0, 0, 50, 20));
    // An empty widget is placed like any other, at y 30, but it does not become the reference.
    // Otherwise the next widget would be measured from the empty one and land below 30.
    auto* empty = canvas->addBelow(new gui::Spacer(0, 0, 0, 0));
    EXPECT_EQ(empty->bounds()->y, 30);
    auto* next = canvas->addBelow(new gui::Spacer(0, 0, 50, 20));
    EXPECT_EQ(next->bounds()->y, 30);  // placed against the first, not the empty one
}

TEST_F(CanvasTest, SpacerSpansTheCanvas) {
    auto canvas = makeCanvas(0, 0, 400, 300);
    canvas->addBelow(new gui::Spacer(0, 0, 50, 20));
    // The spacer takes its width from the canvas, less 4 on either side: 400 − 8 = 392. It is
    // placed below the last widget like a widget added by hand.
    gui::Spacer* spacer = canvas->appendSpacer();
    EXPECT_EQ(spacer->bounds()->width, 400 - 8);
    EXPECT_EQ(spacer->bounds()->height, 1);
    EXPECT_EQ(spacer->bounds()->x, 4);
    EXPECT_EQ(spacer->bounds()->y, 30);
}

// ---- fitting and centring ----------------------------------------------------

TEST_F(CanvasTest, FitToWidgetsEnclosesVisibleWidgets) {
    auto canvas = makeCanvas(100, 50, 400, 300);
    canvas->addBelow(new gui::Spacer(0, 0, 50, 20));            // padded right edge 56, bottom 26
    auto* b = canvas->addBelow(new gui::Spacer(0, 0, 80, 10));  // at (4, 30)
    canvas->fitToWidgets();
    // The width is the largest sum of a widget's x and its padded width. The wider spacer gives 4
    // + 84 = 88, although its padded box ends at 86, so 2 pixels stay free beyond it.
    EXPECT_EQ(canvas->bounds()->width, 4 + 84);  // r.x + padded width of the wider
    EXPECT_EQ(canvas->bounds()->height, 30 + 14);
    // The canvas's padded rectangle has to follow the new size, with 2 more on either side, while
    // the canvas itself stays where it was.
    EXPECT_EQ(canvas->paddedBounds()->width, 88 + 4);
    EXPECT_EQ(canvas->bounds()->x, 100);

    // Fitting starts afresh on each call, so the canvas can shrink again. With the lower spacer
    // hidden only the first one counts, which gives 58 by 28.
    b->setVisible(false);
    canvas->fitToWidgets();
    EXPECT_EQ(canvas->bounds()->width, 4 + 54);
    EXPECT_EQ(canvas->bounds()->height, 4 + 24);
}

// There is no minimum size: widgets that are all hidden count as no widgets, and both sides become
// 0.
TEST_F(CanvasTest, FitToInvisibleWidgetsGivesZeroSize) {
    auto canvas = makeCanvas(100, 50, 400, 300);
    canvas->addBelow(new gui::Spacer(0, 0, 50, 20))->setVisible(false);
    canvas->fitToWidgets();
    EXPECT_EQ(canvas->bounds()->width, 0);
    EXPECT_EQ(canvas->bounds()->height, 0);
}

TEST_F(CanvasTest, CentringMovesVisibleTopLevelWidgets) {
    auto canvas = makeCanvas(0, 0, 400, 300);
    auto* a = canvas->addBelow(new gui::Spacer(0, 0, 50, 20));
    auto* hidden = canvas->addRight(new gui::Spacer(0, 0, 10, 10));  // at (60, 4)
    // The hidden spacer still counts for the extent, whose right end is its 60 + 10 = 70, but it
    // is not moved itself. Hiding it therefore does not change where the visible widget goes.
    hidden->setVisible(false);
    // Extent 0..70 × 0..24: dx = 200 − 35 = 165, dy = 150 − 12 = 138.
    canvas->centreWidgetsBoth();
    // The shift is 2 less than dx and dy, so the spacer goes from (4, 4) to (167, 140).
    EXPECT_EQ(a->bounds()->x, 165 - 2 + 4);
    EXPECT_EQ(a->bounds()->y, 138 - 2 + 4);
    EXPECT_EQ(hidden->bounds()->x, 60);

    auto other = makeCanvas(0, 0, 400, 300);
    auto* toggle = other->addBelow(new gui::Toggle(0, 0, 16, 16, false, "T", gui::fontMedium));
    // A label's position is relative to its control. Centring must move only the control; moving
    // the label as well would shift it twice, and this x would change.
    const float labelX = toggle->labelWidget()->bounds()->x;
    other->centreWidgetsHorizontally();
    EXPECT_EQ(toggle->bounds()->y, 4);
    EXPECT_NE(toggle->bounds()->x, 4);
    EXPECT_EQ(toggle->labelWidget()->bounds()->x, labelX);  // embedded: moves with its control
}

// ---- finding, removing, clearing ----------------------------------------------

TEST_F(CanvasTest, FindWidgetWithAndWithoutId) {
    // Without an id the first widget of that name is returned. With an id the exact match wins,
    // and an id that no namesake has, such as 42, falls back to the first. Names are compared with
    // their case, and an unknown name gives null even though some widget has the id 0.
    auto canvas = makeCanvas();
    auto* first = canvas->addBelow(new Probe(10, 10, "DUP"));
    auto* second = canvas->addBelow(new Probe(10, 10, "DUP"));
    EXPECT_EQ(first->getId(), 0);
    EXPECT_EQ(second->getId(), 1);
    EXPECT_EQ(canvas->findWidget("DUP"), first);
    EXPECT_EQ(canvas->findWidget("DUP", 1), second);
    EXPECT_EQ(canvas->findWidget("DUP", 42), first);
    EXPECT_EQ(canvas->findWidget("dup"), nullptr);
    EXPECT_EQ(canvas->findWidget("missing", 0), nullptr);
    EXPECT_EQ(canvas->findWidget(""), nullptr);
}

TEST_F(CanvasTest, ControlsLabelIsRegisteredJustBeforeIt) {
    auto canvas = makeCanvas();
    auto* toggle = canvas->addBelow(new gui::Toggle(0, 0, 16, 16, false, "T", gui::fontMedium));
    // Adding one control makes two entries, and ids are given in the order of registration, so the
    // label gets 0 and its toggle 1. Code that counts or indexes widgets has to allow for the
    // labels.
    ASSERT_EQ(canvas->widgetCount(), 2u);
    EXPECT_EQ(canvas->widgetAt(0), toggle->labelWidget());
    EXPECT_EQ(canvas->widgetAt(1), toggle);
    EXPECT_EQ(toggle->labelWidget()->getId(), 0);
    EXPECT_EQ(toggle->getId(), 1);
    EXPECT_EQ(canvas->findWidget("T LABEL"), toggle->labelWidget());
    EXPECT_EQ(toggle->getParent(), canvas.get());
}

TEST_F(CanvasTest, RemovingAWidgetTakesItsLabelAndEntries) {
    auto canvas = makeCanvas();
    auto* slider = canvas->addBelow(new gui::Slider(100, 10, 0, 1, 0, "S"));
    auto* toggle = canvas->addBelow(new gui::Toggle(0, 0, 16, 16, false, "T", gui::fontMedium));
    // A modal widget can be hit outside the canvas, so the canvas has a further entry for it that
    // removeChild() must drop along with the others.
    toggle->setModal(true);
    canvas->removeChild(toggle);
    // Slider and toggle came with a label each, four entries in all. The two that remain are the
    // slider and its label.
    EXPECT_EQ(canvas->widgetCount(), 2u);
    EXPECT_EQ(canvas->findWidget("T"), nullptr);
    EXPECT_EQ(canvas->findWidget("T LABEL"), nullptr);
    EXPECT_EQ(canvas->getValueWidgets(), std::vector<gui::Widget*>{slider});
    EXPECT_FALSE(canvas->hitTestCanvas(900, 500));  // the modal entry went too

    // The removed widget was the reference for placing: the next starts afresh.
    auto* next = canvas->addBelow(new gui::Spacer(0, 0, 10, 10));
    // The slider that is still there does not take over as the reference, so the new spacer goes
    // to the first position, y 4.
    EXPECT_EQ(next->bounds()->y, 4);
    // The input and the drawing carry no expectation of their own. They run the canvas's routing
    // and painting once more, where an entry left behind for the removed toggle would be used.
    send({pressAt(50, 50), releaseAt(50, 50), keyPress('x')});
    canvas->draw();
}

TEST_F(CanvasTest, RemovingOneOfTwoNamesakesKeepsTheOther) {
    auto canvas = makeCanvas();
    auto* first = canvas->addBelow(new Probe(10, 10, "DUP"));
    auto* second = canvas->addBelow(new Probe(10, 10, "DUP"));
    // Removal has to go by the widget and not by its name. A search for "DUP" would find the first
    // probe and take out the wrong one.
    canvas->removeChild(second);
    ASSERT_EQ(canvas->widgetCount(), 1u);
    EXPECT_EQ(canvas->widgetAt(0), first);
    EXPECT_EQ(canvas->findWidget("DUP"), first);
    // One frame must give one update, which shows that the remaining probe was neither dropped
    // from the update round nor left in it twice.
    loop.frame();
    EXPECT_EQ(first->updates, 1);
}

TEST_F(CanvasTest, ClearWidgetsLeavesOnlyTheCanvasBack) {
    auto canvas = makeCanvas();
    canvas->addBelow(new gui::Slider(100, 10, 0, 1, 0, "S"));
    canvas->addBelow(new gui::Toggle(0, 0, 16, 16, true, "T", gui::fontMedium));
    canvas->clearWidgets();
    EXPECT_EQ(canvas->widgetCount(), 0u);
    EXPECT_EQ(canvas->findWidget("S"), nullptr);
    EXPECT_TRUE(canvas->getValueWidgets().empty());
    // Calls recorded before this point are discarded, so that the single rectangle below can only
    // be the canvas's own background.
    recorder.reset();
    canvas->draw();
    const auto rects = recorder.ofKind(Kind::rect);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, absolute(*canvas->bounds()));
    EXPECT_TRUE(recorder.ofKind(Kind::text).empty());
    auto* again = canvas->addBelow(new gui::Spacer(0, 0, 10, 10));
    EXPECT_EQ(again->bounds()->y, 4);
    // The slider's label, the slider, the toggle's label and the toggle took the ids 0 to 3.
    // Clearing does not reset the counter, so an id is not handed out a second time.
    EXPECT_EQ(again->getId(), 4);  // ids keep counting
}

// ---- colours and padding -----------------------------------------------------

TEST_F(CanvasTest, ColoursAndPaddingGoToPresentAndLaterWidgets) {
    auto canvas = makeCanvas();
    const kit::Color red(255, 0, 0, 255);
    // colorAllWidgets() works on the widgets present at the time and leaves nothing behind for
    // later ones, so the spacer added next keeps the default fill.
    canvas->colorAllWidgets(gui::colorFill, red);  // nothing there yet
    auto* a = canvas->addBelow(new gui::Spacer(0, 0, 10, 10));
    EXPECT_EQ(a->getColor(gui::colorFill), gui::defaultFillColor);

    // A colour set on the canvas itself is handed to widgets as they are added, labels included.
    // That is why the toggle and its label get this fill, while the red outline, given only to the
    // widgets then present, does not reach them.
    canvas->setFillColor(kit::Color(1, 1, 1, 1));
    canvas->colorAllWidgets(gui::colorOutline, red);
    // Unlike colorAllWidgets(), this setting is also kept for widgets added later. An embedded
    // label is left out of it.
    canvas->setWidgetPaddingShown(true);
    auto* b = canvas->addBelow(new gui::Toggle(0, 0, 16, 16, false, "T", gui::fontMedium));
    EXPECT_EQ(a->getColor(gui::colorOutline), red);
    EXPECT_TRUE(a->isPaddedShown());
    EXPECT_EQ(b->getColor(gui::colorOutline), gui::defaultOutlineColor);  // the canvas's own
    EXPECT_EQ(b->getColor(gui::colorFill), kit::Color(1, 1, 1, 1));
    EXPECT_EQ(b->labelWidget()->getColor(gui::colorFill), kit::Color(1, 1, 1, 1));
    EXPECT_TRUE(b->isPaddedShown());
    EXPECT_FALSE(b->labelWidget()->isPaddedShown());
}

// ---- registration with the kit and input routing -----------------------------

TEST_F(CanvasTest, UpdatesDrawsAndRoutesThroughTheKit) {
    auto canvas = makeCanvas(0, 0, 400, 300);
    auto* probe = canvas->addBelow(new Probe(50, 20, "P"));
    auto* hidden = canvas->addBelow(new Probe(50, 20, "H"));
    hidden->setVisible(false);

    loop.frame();
    EXPECT_EQ(probe->updates, 1);
    EXPECT_EQ(hidden->updates, 1);  // update reaches invisible widgets
    EXPECT_FALSE(recorder.ofKind(Kind::rect).empty());

    // The point lies in the visible probe, which spans 4 to 54 across and 4 to 24 down. Each of
    // the four events arrives there once, and the hidden probe gets none of them.
    send({moveTo(10, 10), pressAt(10, 10), dragTo(10, 10), releaseAt(10, 10)});
    EXPECT_EQ(probe->moves + probe->presses + probe->drags + probe->releases, 4);
    EXPECT_EQ(hidden->moves + hidden->presses + hidden->drags + hidden->releases, 0);

    // Outside the canvas: no move or press, but drags and releases still arrive.
    send({moveTo(900, 500), pressAt(900, 500), dragTo(900, 500), releaseAt(900, 500)});
    EXPECT_EQ(probe->moves, 1);
    EXPECT_EQ(probe->presses, 1);
    // Drags and releases are not tested against the canvas's area, so a drag that began inside it
    // can be followed and ended outside.
    EXPECT_EQ(probe->drags, 2);
    EXPECT_EQ(probe->releases, 2);

    // Keys and window size reach every widget, visible or not.
    send(keyPress('a'));
    loop.keyReleased('a');
    loop.windowResized(800, 600);
    EXPECT_EQ(hidden->keys, 1);
    EXPECT_EQ(hidden->keyReleases, 1);
    EXPECT_EQ(hidden->resizes, 1);
}

TEST_F(CanvasTest, MouseIsDroppedBeforeTheFirstFrame) {
    // A loop of its own is needed to get the state before a first frame. It is declared before the
    // canvas and so outlives it. The canvas hears it all the same, because it is registered with
    // the kit's shared events and not with one loop.
    kit::Loop fresh(std::make_unique<kit::App>(), 800, 600);
    auto canvas = makeCanvas(0, 0, 400, 300);
    auto* probe = canvas->addBelow(new Probe(50, 20, "P"));
    fresh.mousePressed(10, 10, 0);
    EXPECT_EQ(probe->presses, 0);
    fresh.frame();
    fresh.mousePressed(10, 10, 0);
    EXPECT_EQ(probe->presses, 1);
}

TEST_F(CanvasTest, HiddenCanvasGetsNothingAndComesBackOnTop) {
    auto first = makeCanvas(0, 0, 400, 300);
    auto second = makeCanvas(0, 0, 400, 300);
    first->setBackColor(kit::Color(1, 0, 0, 1));
    second->setBackColor(kit::Color(2, 0, 0, 2));
    auto* probe = first->addBelow(new Probe(50, 20, "P"));

    // Hiding the canvas goes further than hiding a widget: even update() no longer arrives,
    // whereas a hidden widget on a shown canvas still gets it.
    first->setVisible(false);
    EXPECT_FALSE(first->isEnabled());
    recorder.reset();
    loop.frame();
    send({moveTo(10, 10), pressAt(10, 10), releaseAt(10, 10), keyPress('a')});
    EXPECT_EQ(probe->updates + probe->moves + probe->presses + probe->releases + probe->keys, 0);
    EXPECT_EQ(recorder.ofKind(Kind::rect).size(), 1u);  // only the second canvas

    // Showing the canvas registers it again at the end of the kit's lists, so it is now drawn
    // after the second canvas and lies on top, although it was made first.
    first->setVisible(true);
    recorder.reset();
    loop.frame();
    const auto rects = recorder.ofKind(Kind::rect);
    ASSERT_EQ(rects.size(), 3u);  // second's back, first's back, the probe
    EXPECT_EQ(rects[0].color, kit::Color(2, 0, 0, 2));
    EXPECT_EQ(rects[1].color, kit::Color(1, 0, 0, 1));

    first->toggleVisible();
    EXPECT_FALSE(first->isVisible());
    first->toggleVisible();
    EXPECT_TRUE(first->isEnabled());
}

TEST_F(CanvasTest, CanvasUnregistersWhenDeleted) {
    // The sizes are compared with those taken beforehand, so the result does not depend on what
    // else is registered.
    const std::size_t before = kit::appEvents().draw.size();
    const std::size_t pressBefore = kit::appEvents().mousePressed.size();
    {
        // The inner block ends the canvas's life while the fixture's loop goes on, so the lists
        // can be checked afterwards.
        auto canvas = makeCanvas();
        EXPECT_EQ(kit::appEvents().draw.size(), before + 1);
        canvas->setVisible(false);
        EXPECT_EQ(kit::appEvents().draw.size(), before);
        canvas->setVisible(true);
        canvas->setVisible(true);  // no double registration
        EXPECT_EQ(kit::appEvents().mousePressed.size(), pressBefore + 1);
    }
    EXPECT_EQ(kit::appEvents().draw.size(), before);
    EXPECT_EQ(kit::appEvents().mousePressed.size(), pressBefore);
    // A listener left behind would be called here, on a canvas that no longer exists.
    loop.frame();
}

TEST_F(CanvasTest, OverlappingCanvasesGetInputInCreationOrder) {
    // Both canvases cover the same area and both buttons contain (10, 10). A press is not used up
    // by the first canvas that takes it; only setCoveredBy() keeps input from a canvas beneath
    // another.
    auto first = makeCanvas(0, 0, 400, 300);
    auto second = makeCanvas(0, 0, 400, 300);
    std::vector<std::string> order;
    struct Recorder {
        std::vector<std::string>* order;
        std::string tag;
        void onChange(gui::EventArgs&) { order->push_back(tag); }
    } a{&order, "first"}, b{&order, "second"};
    first->changeEvent.add(&a, &Recorder::onChange);
    second->changeEvent.add(&b, &Recorder::onChange);
    first->addBelow(new gui::Button("B1", false, 20, 20, 0, 0, gui::fontMedium));
    second->addBelow(new gui::Button("B2", false, 20, 20, 0, 0, gui::fontMedium));
    send(pressAt(10, 10));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(CanvasTest, ModalWidgetsGetInputOutsideTheCanvas) {
    auto canvas = makeCanvas(0, 0, 100, 100);
    auto* probe = new Probe(50, 50, "POPUP");
    // addChild() registers the widget without placing it, so its position is set by hand below.
    // The canvas is at (0, 0), so the probe covers 300 to 350 in both directions.
    canvas->addChild(probe);
    probe->bounds()->x = 300;  // outside the canvas
    probe->bounds()->y = 300;
    EXPECT_FALSE(canvas->hitTestCanvas(320, 320));
    probe->setModal(true);
    EXPECT_TRUE(canvas->hitTestCanvas(320, 320));
    EXPECT_TRUE(canvas->hitTestCanvas(50, 50));
    send({moveTo(320, 320), pressAt(320, 320)});
    EXPECT_EQ(probe->moves, 1);
    EXPECT_EQ(probe->presses, 1);
    // Taking the mode back must also undo the routing: the next press at the same point no longer
    // arrives and the count stays at 1.
    probe->setModal(false);
    send(pressAt(320, 320));
    EXPECT_EQ(probe->presses, 1);
    // The last check uses a point inside the canvas, which shows that a hidden canvas is not hit
    // anywhere, not even on its own area.
    canvas->setVisible(false);
    EXPECT_FALSE(canvas->hitTestCanvas(50, 50));
}

// ---- hover across canvases and overlays ---------------------------------------

/// The middle of a widget's box, where the pointer hovers it.
Input moveOnto(const gui::Widget& widget) {
    // The pointer is given in window coordinates, while a rectangle's x and y are relative to its
    // parent. Without the absolute values the point would be wrong on a canvas that is not at the
    // origin.
    const gui::Rect& r = *widget.bounds();
    return moveTo(r.absoluteX() + r.width / 2, r.absoluteY() + r.height / 2);
}

// The upper canvas ends at y 100 and the lower one starts at 120. The lower slider covers x 4 to
// 504 and y 124 to 140, so (250, 132) is on it, while (560, 190) is on its canvas but beside it.
TEST_F(CanvasTest, WidgetsOfACanvasThePointerLeftAreNoLongerHovered) {
    // Two panels one above the other, as the video panel above the main panel.
    const struct {
        const char* title;
        Input leave;
        bool otherSliderHovered;
    } cases[] = {
        {"out of every canvas", moveTo(900, 500), false},
        {"onto the other canvas's slider", moveTo(250, 132), true},
        {"onto the other canvas beside its slider", moveTo(560, 190), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto upper = makeCanvas(0, 0, 600, 100);
        auto lower = makeCanvas(0, 120, 600, 100);
        auto* slider = upper->addBelow(new gui::Slider(500, 16, 0, 1000, 500, "VIDEO 1: "));
        auto* about =
            upper->addBelow(new gui::LabelToggle(145, false, "ABOUT", gui::fontMedium, 0));
        auto* other = lower->addBelow(new gui::Slider(500, 16, 0, 1000, 500, "TIME: "));
        // The slider comes last, so it is the widget most recently hovered when the arrow key is
        // tried. A hover left on it would make it move.
        for (gui::Widget* hovered :
             {static_cast<gui::Widget*>(about), static_cast<gui::Widget*>(slider)}) {
            send(moveOnto(*hovered));
            // The hover is asserted first, since a widget that was never hovered would pass the
            // checks after leaving without proving anything.
            ASSERT_EQ(hovered->getState(), gui::stateOver);
            ASSERT_TRUE(hovered->isOutlineHighlightShown());
            send(c.leave);
            EXPECT_EQ(hovered->getState(), gui::stateNormal) << hovered->getName();
            EXPECT_FALSE(hovered->isOutlineHighlightShown()) << hovered->getName();
        }
        // The arrow keys move only a slider the pointer is on now.
        ChangeLog log;
        log.listenTo(*upper);
        send(keyPress(kit::keyRight));
        EXPECT_TRUE(log.reports.empty());
        EXPECT_FLOAT_EQ(slider->getRangeValue(), 500);
        // One press of the arrow key moves a slider of this range by 10, from 500 to 510. In the
        // second case the key goes to the lower slider, which is under the pointer, and not to the
        // upper one.
        EXPECT_FLOAT_EQ(other->getRangeValue(), c.otherSliderHovered ? 510 : 500);
    }
}

TEST_F(CanvasTest, AnOverlayTakesThePointerFromTheCanvasItCovers) {
    // The overlay lies over the slider row of the panel, not over its toggle.
    auto overlay = makeCanvas(0, 0, 600, 30);  // made first: it outlives the panel it covers
    auto panel = makeCanvas(0, 0, 600, 200);
    // The panel asks the overlay whenever input comes in, so the cover follows the overlay's
    // visibility and has to be set only once.
    panel->setCoveredBy(overlay.get());
    auto* slider = panel->addBelow(new gui::Slider(500, 16, 0, 1000, 500, "TIME: "));
    auto* toggle = panel->addBelow(new gui::Toggle(0, 0, 16, 16, false, "PLAY", gui::fontMedium));
    // The overlay ends at y 30. Were the toggle any higher, the click on it further down would
    // fall on the overlay and the test would say nothing about the free part of the panel.
    ASSERT_GE(toggle->bounds()->absoluteY(), 30);
    ChangeLog log;
    log.listenTo(*panel);

    // Shown: a click or a hover on the overlay reaches nothing beneath it.
    click(100, 12);
    // The key press makes a hover visible in the value: an arrow key moves only a hovered slider,
    // so 500 means that the move did not get through.
    send({moveTo(100, 12), keyPress(kit::keyRight)});
    EXPECT_TRUE(log.reports.empty());
    EXPECT_FLOAT_EQ(slider->getRangeValue(), 500);
    EXPECT_EQ(slider->getState(), gui::stateNormal);
    // Beside the overlay the panel works as ever.
    click(toggle->bounds()->absoluteX() + 8, toggle->bounds()->absoluteY() + 8);
    EXPECT_EQ(log.names(), std::vector<std::string>{"PLAY"});
    EXPECT_TRUE(toggle->getValue());

    // Hidden, it covers nothing; shown again over a hovered slider, it unhovers it.
    overlay->setVisible(false);
    send({moveTo(100, 12), keyPress(kit::keyRight)});
    EXPECT_FLOAT_EQ(slider->getRangeValue(), 510);
    overlay->setVisible(true);
    // The pointer moves by one pixel, so that the panel receives a move while covered and can drop
    // the hover. The key after it then leaves the value at 510.
    send({moveTo(101, 12), keyPress(kit::keyRight)});
    EXPECT_FLOAT_EQ(slider->getRangeValue(), 510);
    EXPECT_EQ(slider->getState(), gui::stateNormal);
    overlay->setVisible(false);
    click(250, 12);
    // The bar starts at x 4 and is 500 wide, so the click at 250 lies 246 pixels in, and 246 / 500
    // of 1000 is 492.
    EXPECT_NEAR(slider->getRangeValue(), 492, 0.5);  // the click's place on the bar
}

// ---- change notification -----------------------------------------------------

TEST_F(CanvasTest, HandlerRegisteredTwiceIsCalledOnce) {
    auto canvas = makeCanvas();
    ChangeLog log;
    log.listenTo(*canvas);
    // The same object and method count as one listener, so the second call adds nothing. Otherwise
    // one click would be reported twice.
    log.listenTo(*canvas);
    canvas->addBelow(new gui::Toggle(0, 0, 16, 16, false, "T", gui::fontMedium));
    click(10, 10);
    EXPECT_EQ(log.reports.size(), 1u);
}

TEST_F(CanvasTest, ListenerMayReportAnotherControlFromInsideANotification) {
    auto canvas = makeCanvas();
    ChangeLog log;
    log.listenTo(*canvas);
    auto* toggle = canvas->addBelow(new gui::Toggle(0, 0, 16, 16, false, "PLAY", gui::fontMedium));
    auto* slider = canvas->addBelow(new gui::Slider(300, 16, 0, 100, 0, "TIME: "));
    // Answers a change of "PLAY" by setting the slider and reporting it, which calls every
    // listener again, this one included, before the outer call returns. The nested call ends
    // there, because the slider's name is not "PLAY".
    struct Rewinder {
        gui::Slider* slider;
        std::vector<gui::Widget*> seenAtStart;
        void onChange(gui::EventArgs& args) {
            gui::Widget* changed = args.widget;  // read first: nested calls overwrite it
            seenAtStart.push_back(changed);
            if (changed->getName() == "PLAY") {
                slider->setValue(50);
                // setValue() does not notify anyone by itself, so the report has to be made here.
                // If both did, "TIME: " would appear twice in the log.
                slider->reportOwnChange();
            }
        }
    } rewinder{slider, {}};
    canvas->changeEvent.add(&rewinder, &Rewinder::onChange);
    click(10, 10);
    EXPECT_TRUE(toggle->getValue());
    // The log was added before the rewinder, so it has recorded "PLAY" by the time the nested
    // report of the slider comes in.
    EXPECT_EQ(log.names(), (std::vector<std::string>{"PLAY", "TIME: "}));
    EXPECT_EQ(log.reports[1].rangeValue, 50);
    EXPECT_EQ(rewinder.seenAtStart, (std::vector<gui::Widget*>{toggle, slider}));
}

TEST_F(CanvasTest, FontsCanBeReplacedUnderLabels) {
    auto canvas = makeCanvas();
    auto* label = canvas->addBelow(new gui::Label("TITLE", gui::fontMedium));
    const float before = label->bounds()->width;
    // Replacing a font has to reach the labels that already use it: they take the new font and are
    // measured again, which is why the label grows.
    EXPECT_TRUE(canvas->replaceFont(gui::fontMedium, "GUI/DejaVuSans-Bold.ttf", 16, true, true,
                                    false, 0, 150));
    EXPECT_EQ(label->getFont(), canvas->fontOf(gui::fontMedium));
    EXPECT_GT(label->bounds()->width, before);
    // 7 is no font kind, so the call is refused and changes nothing here.
    EXPECT_FALSE(canvas->replaceFont(7, "GUI/DejaVuSans-Bold.ttf", 16, true, true, false, 0, 150));
    // A failed load is not undone: the fonts are left unloaded and the label's width falls to 0,
    // while the file name stays that of the last font file that worked. Drawing must still run in
    // this state.
    EXPECT_FALSE(canvas->loadFonts("GUI/none.ttf", true, true, false, 0, 150));
    EXPECT_EQ(canvas->getFontFileName(), "GUI/DejaVuSans-Bold.ttf");
    EXPECT_EQ(label->bounds()->width, 0);  // an unloaded font measures as empty
    canvas->draw();
}

}  // namespace
