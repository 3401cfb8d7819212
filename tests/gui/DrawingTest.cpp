// What widgets, labels, spacers, pictures and canvases ask the renderer to draw.

#include <cmath>

#include "GuiFixture.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Spacer.h"
#include "kit/Graphics.h"
#include "kit/Image.h"

namespace {

using guitest::absolute;
using Kind = kit::DrawCall::Kind;

/// A plain widget with a rectangle and the usual padded rectangle.
class Box : public gui::Widget {
public:
    // Builds both rectangles by hand. The padded one is stored relative to the box's own corner:
    // with the default padding of 2, a 10 x 10 box gets (-2, -2, 14, 14).
    Box(float x, float y, float w, float h) {
        rect = std::make_unique<gui::Rect>(x, y, w, h);
        paddedRect =
            std::make_unique<gui::Rect>(-padding, -padding, w + 2 * padding, h + 2 * padding);
        // The parent link makes the padded rectangle follow the box. Without it absoluteX() would
        // give -2 wherever the box stood.
        paddedRect->parent = rect.get();
    }
    // Sets the flags directly. A fresh widget shows its back alone, so a test that wants the full
    // stack of layers calls this before drawing.
    void showAll() {
        for (bool* flag : {&paddedShown, &paddedOutlineShown, &backShown, &outlineShown,
                           &outlineHighlightShown, &fillShown, &fillHighlightShown})
            *flag = true;
    }
};

// Distinct colours, one per role, so each layer can be told apart.
const kit::Color roleColors[gui::colorRoleCount] = {
    {1, 0, 0, 10}, {2, 0, 0, 20}, {3, 0, 0, 30}, {4, 0, 0, 40},
    {5, 0, 0, 50}, {6, 0, 0, 60}, {7, 0, 0, 70},
};

// Gives each role the colour at its own index in roleColors. expectLayers() looks colours up by
// the same index, so a widget has to pass through here before it is drawn and checked.
void colorByRole(gui::Widget& w) {
    for (int role = 0; role < gui::colorRoleCount; ++role)
        w.setColor(static_cast<gui::ColorRole>(role), roleColors[role]);
}

// One expected rectangle call: which role's colour it carries, whether it is filled, and which of
// the widget's two rectangles it covers.
struct Layer {
    gui::ColorRole role;
    bool filled;
    bool padded;  ///< drawn on the padded rectangle
};

// Compares the recorded rectangles with the expected layers one by one, so the order counts as
// well as the content. The widget's bounds are read now and not when it drew, so it must not move
// between draw() and this check.
void expectLayers(const std::vector<kit::DrawCall>& rects, const std::vector<Layer>& layers,
                  const gui::Widget& w) {
    // Stops before rects is indexed past its end. An ASSERT leaves only this helper; the calling
    // test carries on after it.
    ASSERT_EQ(rects.size(), layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        EXPECT_EQ(rects[i].color, roleColors[layers[i].role]);
        EXPECT_EQ(rects[i].filled, layers[i].filled);
        // Both rectangles are relative to a parent, while the renderer records screen positions,
        // hence absolute() in the comparison below.
        const gui::Rect& r = layers[i].padded ? *w.paddedBounds() : *w.bounds();
        EXPECT_EQ(rects[i].rect, absolute(r));
    }
}

// Adds nothing to the fixture; it gives these tests their suite name. Each test starts with an
// empty recorder, because the fixture resets it after its first frame.
class Drawing : public guitest::GuiTest {};

TEST_F(Drawing, FreshWidgetDefaults) {
    Box box(0, 0, 10, 10);
    EXPECT_EQ(box.getName(), "base");
    // The id stays -1 here because no canvas has registered the box.
    EXPECT_EQ(box.getId(), -1);
    EXPECT_EQ(box.getState(), gui::stateNormal);
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.isBackShown());
    // The back is the only one of the seven layers that starts out shown, so a plain widget draws
    // exactly one rectangle. Other tests count on that.
    EXPECT_FALSE(box.isOutlineShown() || box.isOutlineHighlightShown() || box.isFillShown() ||
                 box.isFillHighlightShown() || box.isPaddedShown() || box.isPaddedOutlineShown());
    EXPECT_EQ(box.getPadding(), 2);
    EXPECT_EQ(box.getColor(gui::colorBack), kit::Color(0, 0, 0, 25));
    EXPECT_EQ(box.getColor(gui::colorOutline), kit::Color(255, 255, 255, 100));
    EXPECT_EQ(box.getColor(gui::colorOutlineHighlight), kit::Color(255, 255, 255, 200));
    EXPECT_EQ(box.getColor(gui::colorFill), kit::Color(255, 255, 255, 200));
    EXPECT_EQ(box.getColor(gui::colorFillHighlight), kit::Color(255, 255, 255, 255));
    EXPECT_EQ(box.getColor(gui::colorPadded), kit::Color(0, 0, 0, 100));
    EXPECT_EQ(box.getColor(gui::colorPaddedOutline), kit::Color(255, 255, 255, 200));
}

// Turns on all seven layers to fix their painting order, and checks that the drawing is bracketed
// by saving and restoring the renderer's attributes.
TEST_F(Drawing, SevenLayersInOrderInsideSavedAttributes) {
    // Declared before the box so that it outlives the box, which keeps a pointer to it once
    // attached.
    gui::Rect parent(100, 50, 0, 0);
    Box box(10, 20, 30, 40);
    box.attachRectTo(&parent);
    box.showAll();
    colorByRole(box);
    box.draw();

    // Guards front(), back() and index 1 below, which need recorded calls to exist.
    ASSERT_GE(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls.front().kind, Kind::pushAttributes);
    EXPECT_EQ(recorder.calls[1].kind, Kind::enableAlphaBlending);
    EXPECT_EQ(recorder.calls.back().kind, Kind::popAttributes);
    expectLayers(recorder.ofKind(Kind::rect),
                 {{gui::colorPadded, true, true},
                  {gui::colorPaddedOutline, false, true},
                  {gui::colorBack, true, false},
                  {gui::colorOutline, false, false},
                  {gui::colorOutlineHighlight, false, false},
                  {gui::colorFill, true, false},
                  {gui::colorFillHighlight, true, false}},
                 box);
    // Index 2 is the back, the first layer on the unpadded rectangle. Its position adds the
    // parent's: 100 + 10 = 110 and 50 + 20 = 70, with the size unchanged.
    EXPECT_EQ(recorder.ofKind(Kind::rect)[2].rect, (kit::Rectangle{110, 70, 30, 40}));
}

// Draws with a chosen few layers, then with none, and checks that the caller's colour and fill
// mode survive the drawing.
TEST_F(Drawing, HiddenLayersAreSkippedAndStyleIsRestored) {
    Box box(0, 0, 30, 40);
    colorByRole(box);
    box.setBackShown(false);
    box.setFillShown(true);
    // Switched on after the fill, yet expected before it below: the painting order is fixed and
    // does not follow the order of the setters.
    box.setOutlineHighlightShown(true);

    // A colour that no role uses, together with noFill(), so that a style left behind by the
    // filled layer drawn last would show up in the checks after draw().
    kit::setColor(kit::Color(9, 9, 9, 9));
    kit::noFill();
    box.draw();
    expectLayers(recorder.ofKind(Kind::rect),
                 {{gui::colorOutlineHighlight, false, false}, {gui::colorFill, true, false}}, box);
    EXPECT_EQ(kit::currentStyle().color, kit::Color(9, 9, 9, 9));
    EXPECT_FALSE(kit::currentStyle().filled);

    // Drops the first drawing's calls; otherwise its two rectangles would still be there for the
    // final check.
    recorder.reset();
    box.setFillShown(false);
    box.setOutlineHighlightShown(false);
    box.draw();
    EXPECT_TRUE(recorder.ofKind(Kind::rect).empty());
}

// The padded flags remain set, but being embedded overrides them: five of the seven layers are
// painted, in their usual order.
TEST_F(Drawing, EmbeddedWidgetsPaintNoPaddedLayers) {
    Box box(0, 0, 30, 40);
    box.showAll();
    colorByRole(box);
    box.setEmbedded(true);
    box.draw();
    expectLayers(recorder.ofKind(Kind::rect),
                 {{gui::colorBack, true, false},
                  {gui::colorOutline, false, false},
                  {gui::colorOutlineHighlight, false, false},
                  {gui::colorFill, true, false},
                  {gui::colorFillHighlight, true, false}},
                 box);
}

// Padding grows the rectangle on both sides: 100 + 2 * 5 = 110 wide and 20 + 2 * 5 = 30 high,
// starting 5 above and to the left of the box.
TEST_F(Drawing, PaddingReshapesThePaddedRectangle) {
    Box box(0, 0, 100, 20);
    box.setPadding(5);
    const gui::Rect& p = *box.paddedBounds();
    EXPECT_EQ(p.x, -5);
    EXPECT_EQ(p.y, -5);
    EXPECT_EQ(p.width, 110);
    EXPECT_EQ(p.height, 30);
    // The half sizes are fields of their own, so a change of size has to refresh them too: 110 / 2
    // = 55 and 30 / 2 = 15.
    EXPECT_EQ(p.halfWidth, 55);
    EXPECT_EQ(p.halfHeight, 15);
}

TEST_F(Drawing, SmallBehavioursOfTheBase) {
    Box box(0, 0, 100, 20);
    EXPECT_TRUE(box.hitTest(50, 10));
    // Hiding also takes the widget out of hit testing: the point that was inside a moment ago no
    // longer counts.
    box.setVisible(false);
    EXPECT_FALSE(box.hitTest(50, 10));
    // Two toggles cancel out, so the box ends up hidden as it was before them.
    box.toggleVisible();
    box.toggleVisible();
    EXPECT_FALSE(box.isVisible());
    box.reportOwnChange();  // no parent: nothing happens

    Box part(0, 0, 1, 1);
    box.addEmbedded(&part);
    EXPECT_TRUE(part.isEmbedded());
    EXPECT_EQ(box.embeddedCount(), 1);
    // Clearing empties the box's list but leaves the parts as they are: the part still calls
    // itself embedded afterwards.
    box.clearEmbedded();
    EXPECT_EQ(box.embeddedCount(), 0);
    EXPECT_TRUE(part.isEmbedded());
}

// ---- labels ------------------------------------------------------------------

TEST_F(Drawing, LabelTakesItsSizeFromItsFont) {
    auto canvas = makeCanvas();
    auto* label = new gui::Label("MAIN CONTROL", gui::fontMedium);
    EXPECT_EQ(label->getName(), "MAIN CONTROL");
    EXPECT_EQ(label->getKind(), gui::kindLabel);
    // Without a font the text can't be measured, so both sizes are zero until the label joins a
    // canvas.
    EXPECT_EQ(label->bounds()->width, 0);
    EXPECT_EQ(label->bounds()->height, 0);

    // Joining the canvas gives the label the font of its kind and sizes it. The test never deletes
    // the label, since the canvas takes it over.
    canvas->addBelow(label);
    const kit::TrueTypeFont* font = canvas->fontOf(gui::fontMedium);
    EXPECT_EQ(label->getFont(), font);
    const float w = font->getStringBoundingBox("MAIN CONTROL", 0, 0).width;
    // The expected height comes from "1" and not from the label's own text, which is the rule the
    // label follows.
    const float h = font->getStringBoundingBox("1", 0, 0).height;
    // Keeps the width comparison meaningful: two zeros would also be equal.
    EXPECT_GT(w, 0);
    EXPECT_EQ(label->bounds()->width, w);
    EXPECT_EQ(label->bounds()->height, h);
    // The default padding of 2 on each side adds 4 to both sizes.
    EXPECT_EQ(label->paddedBounds()->width, w + 4);
    EXPECT_EQ(label->paddedBounds()->height, h + 4);

    // Every label of one font is as high as "1"; an empty text keeps that height.
    label->setText("gyp");
    // Letters that reach below the baseline do not make the label higher.
    EXPECT_EQ(label->bounds()->height, h);
    label->setText("");
    EXPECT_EQ(label->bounds()->width, 0);
    EXPECT_EQ(label->bounds()->height, h);
}

TEST_F(Drawing, FontSizesFollowTheFontKinds) {
    auto canvas = makeCanvas();
    EXPECT_EQ(canvas->fontOf(gui::fontLarge)->getSize(), 10);
    EXPECT_EQ(canvas->fontOf(gui::fontMedium)->getSize(), 8);
    EXPECT_EQ(canvas->fontOf(gui::fontSmall)->getSize(), 6);
    // Compares measured heights as well as nominal sizes, so a font kind that had no effect on the
    // measuring would be noticed.
    EXPECT_GT(labelHeight(*canvas, gui::fontLarge), labelHeight(*canvas, gui::fontSmall));
    EXPECT_EQ(canvas->getFontFileName(), "GUI/DejaVuSans-Bold.ttf");
}

// Checks where the text lands and in what order its up to three copies are drawn: the shadow, the
// text, then the highlight.
TEST_F(Drawing, LabelTextSitsOnItsBaselineWithItsShadowUnderIt) {
    auto canvas = makeCanvas();
    // Fractional coordinates on purpose, to show that text is placed on whole pixels, rounded
    // down. The label is on no canvas, so the font has to be set by hand.
    gui::Label label(3.4f, 10.7f, "L", "Hello", gui::fontMedium);
    label.setFont(canvas->fontOf(gui::fontMedium));
    // A fixed height in place of a measured one lets the baseline be worked out: 10.7 + 9.6 =
    // 20.3, which gives 20.
    label.bounds()->setHeight(9.6f);
    label.setBackColor(kit::Color(1, 2, 3, 4));
    label.setFillColor(kit::Color(5, 6, 7, 8));

    label.draw();
    auto texts = recorder.ofKind(Kind::text);
    ASSERT_EQ(texts.size(), 1u);  // no shadow by default
    EXPECT_EQ(texts[0].text, "Hello");
    EXPECT_EQ(texts[0].x, 3);
    EXPECT_EQ(texts[0].y, 20);  // floor(10.7 + 9.6)
    EXPECT_EQ(texts[0].color, kit::Color(5, 6, 7, 8));

    recorder.reset();
    // For a label the back flag means the shadow and not a filled rectangle; the last check of
    // this test makes sure that no rectangle is drawn.
    label.setBackShown(true);
    label.setFillHighlightShown(true);
    label.draw();
    texts = recorder.ofKind(Kind::text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].color, kit::Color(1, 2, 3, 4));  // the shadow first
    // The shadow lies one pixel right of and one below the text: (3, 20) becomes (4, 21).
    EXPECT_EQ(texts[0].x, 4);
    EXPECT_EQ(texts[0].y, 21);
    EXPECT_EQ(texts[1].color, kit::Color(5, 6, 7, 8));
    EXPECT_EQ(texts[2].color, label.getColor(gui::colorFillHighlight));
    EXPECT_TRUE(recorder.ofKind(Kind::rect).empty());
}

// A label that never got a font must accept a new text and a draw() call: the text is kept and
// nothing is painted.
TEST_F(Drawing, LabelWithoutFontDrawsNothing) {
    gui::Label label("text", gui::fontSmall);
    label.setText("other");
    label.draw();
    EXPECT_TRUE(recorder.ofKind(Kind::text).empty());
    EXPECT_EQ(label.getText(), "other");
}

// The slider passes its visibility on to its label in both directions, hiding and showing.
TEST_F(Drawing, SliderVisibilityCarriesItsLabel) {
    gui::Slider slider(100, 10, 0, 1, 0, "S");
    gui::Label* label = slider.labelWidget();
    EXPECT_EQ(label->getName(), "S LABEL");
    slider.setVisible(false);
    EXPECT_FALSE(label->isVisible());
    slider.setVisible(true);
    EXPECT_TRUE(label->isVisible());

    gui::Slider blank(100, 10, 0, 1, 0, "S ");
    // The suffix " LABEL" is appended to the name untrimmed, so a name ending in a space gives two
    // spaces in a row.
    EXPECT_EQ(blank.labelWidget()->getName(), "S  LABEL");
}

// ---- spacer and picture ------------------------------------------------------

TEST_F(Drawing, SpacerIsOneFilledBar) {
    gui::Spacer spacer;
    spacer.initialize(0, 0, 100, 1);
    EXPECT_EQ(spacer.getKind(), gui::kindSpacer);
    EXPECT_EQ(spacer.getName(), "GUI_SPACER");
    // The padding of 2 surrounds even a bar one pixel high: 100 + 4 = 104 wide and 1 + 4 = 5 high.
    EXPECT_EQ(absolute(*spacer.paddedBounds()), (kit::Rectangle{-2, -2, 104, 5}));
    spacer.draw();
    const auto rects = recorder.ofKind(Kind::rect);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, (kit::Rectangle{0, 0, 100, 1}));
    EXPECT_EQ(rects[0].color, kit::Color(255, 255, 255, 200));
    EXPECT_TRUE(rects[0].filled);
    // One pixel high: no whole-pixel position is strictly inside.
    EXPECT_FALSE(spacer.hitTest(50, 0));
    EXPECT_FALSE(spacer.hitTest(50, 1));
}

TEST_F(Drawing, PictureIsDrawnInItsOwnColoursWithItsLabelBelow) {
    auto canvas = makeCanvas(10, 10, 600, 300);
    kit::Image picture;
    const std::uint8_t pixels[4 * 2 * 2] = {255, 0, 0,   255, 0, 255, 0, 255,
                                            0,   0, 255, 255, 9, 9,   9, 9};
    // Four RGBA pixels, 16 bytes in all. The widget below is 200 x 100, so the drawn size comes
    // from the widget and not from the picture.
    picture.setFromPixels(pixels, 2, 2, kit::PixelFormat::rgba);

    auto* image = new gui::Image(200, 100, &picture, "HELP");
    gui::Label* label = image->labelWidget();
    EXPECT_FALSE(image->isBackShown());
    canvas->addBelow(image);
    EXPECT_EQ(label->getText(), "HELP");
    EXPECT_TRUE(label->isVisible());
    const float h = labelHeight(*canvas, gui::fontSmall);
    // Padding above, the picture, the padding between, and the label's padded box.
    EXPECT_EQ(image->paddedBounds()->y, -2);
    EXPECT_EQ(image->paddedBounds()->height, 100 + 2 + 2 + (h + 4));
    // Relative to the picture's own corner: its height of 100 plus one padding of 2.
    EXPECT_EQ(label->bounds()->y, 102);

    // A translucent red left as the current colour would tint the picture. The recorded colour has
    // to be opaque white, so the widget sets its own before drawing.
    kit::setColor(kit::Color(255, 0, 0, 100));
    image->draw();
    const auto images = recorder.ofKind(Kind::image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].image, &picture);
    EXPECT_EQ(images[0].color, kit::Color(255, 255, 255, 255));
    EXPECT_EQ(images[0].rect, absolute(*image->bounds()));

    image->setVisible(false);
    EXPECT_FALSE(label->isVisible());
    image->setVisible(true);
    EXPECT_TRUE(label->isVisible());
    // The link goes one way: hiding the label alone leaves the picture visible.
    label->setVisible(false);
    EXPECT_TRUE(image->isVisible());
}

TEST_F(Drawing, PictureAtANewSizeIsDrawnAtThatSizeWithItsLabelStillBelow) {
    auto canvas = makeCanvas(10, 10, 600, 300);
    kit::Image picture;
    const std::uint8_t pixels[4] = {255, 0, 0, 255};
    picture.setFromPixels(pixels, 1, 1, kit::PixelFormat::rgba);
    auto* image = canvas->addBelow(new gui::Image(200, 100, &picture, "HELP"));
    const float h = labelHeight(*canvas, gui::fontSmall);

    // Resized after it was laid out, so the label has to be moved again: 60 + 2 = 62 instead of
    // the earlier 102.
    image->setSize(120, 60);
    EXPECT_EQ(image->labelWidget()->bounds()->y, 62);
    EXPECT_EQ(image->paddedBounds()->width, 124);
    EXPECT_EQ(image->paddedBounds()->height, 60 + 2 + 2 + (h + 4));
    image->draw();
    const auto images = recorder.ofKind(Kind::image);
    ASSERT_EQ(images.size(), 1u);
    // The canvas starts at (10, 10) and places its first widget 4 further in, hence 14. Width and
    // height are the new ones.
    EXPECT_EQ(images[0].rect, (kit::Rectangle{14, 14, 120, 60}));
}

// A null picture is allowed: the widget paints neither an image nor a rectangle in its place.
TEST_F(Drawing, PictureWidgetWithoutPictureDrawsNothing) {
    gui::Image image(200, 100, nullptr, "");
    image.draw();
    EXPECT_TRUE(recorder.ofKind(Kind::image).empty());
    EXPECT_TRUE(recorder.ofKind(Kind::rect).empty());
}

// ---- the canvas --------------------------------------------------------------

TEST_F(Drawing, CanvasPaintsFillsUnderOutlinesInCornerModeWithThinLines) {
    auto canvas = makeCanvas(10, 20, 600, 100);
    EXPECT_EQ(absolute(*canvas->paddedBounds()), (kit::Rectangle{8, 18, 604, 104}));
    canvas->setPaddedShown(true);
    canvas->setPaddedOutlineShown(true);
    canvas->setOutlineShown(true);
    canvas->setOutlineHighlightShown(true);
    canvas->setFillShown(true);
    canvas->setFillHighlightShown(true);
    colorByRole(*canvas);

    // Settings the canvas does not want for itself. It has to use its own line width while
    // drawing, and both settings must be back when draw() returns.
    kit::setRectMode(kit::RectMode::center);
    kit::setLineWidth(7);
    canvas->draw();
    // Index 0 is the first call of draw(): neither building the canvas nor changing the style
    // records anything.
    EXPECT_EQ(recorder.calls[0].kind, Kind::pushAttributes);
    EXPECT_EQ(recorder.calls[1].kind, Kind::disableDepthTestAndLighting);
    EXPECT_EQ(recorder.calls[2].kind, Kind::enableAlphaBlending);
    const auto rects = recorder.ofKind(Kind::rect);
    expectLayers(rects,
                 {{gui::colorPadded, true, true},
                  {gui::colorPaddedOutline, false, true},
                  {gui::colorBack, true, false},
                  {gui::colorFill, true, false},
                  {gui::colorFillHighlight, true, false},
                  {gui::colorOutline, false, false},
                  {gui::colorOutlineHighlight, false, false}},
                 *canvas);
    // Each layer is recorded with width 1, although 7 was current when draw() was called.
    for (const auto& r : rects) EXPECT_EQ(r.lineWidth, 1);
    EXPECT_EQ(kit::currentStyle().rectMode, kit::RectMode::center);
    EXPECT_EQ(kit::currentStyle().lineWidth, 7);
}

TEST_F(Drawing, CanvasDrawsWidgetsBackwardsSoLabelsLieOnTop) {
    auto canvas = makeCanvas(0, 0, 600, 200);
    auto* toggle = canvas->addBelow(new gui::Toggle(0, 0, 16, 16, true, "T", gui::fontMedium));
    auto* hidden = canvas->addBelow(new gui::Toggle(0, 0, 16, 16, true, "H", gui::fontMedium));
    // Neither this toggle nor its label may add a call; the kinds counted below leave no room for
    // them.
    hidden->setVisible(false);
    recorder.reset();
    canvas->draw();

    // The canvas back, then the toggle's box (back and fill), then its label.
    std::vector<Kind> kinds;
    for (const auto& c : recorder.calls)
        if (c.kind == Kind::rect || c.kind == Kind::text) kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::rect, Kind::rect, Kind::rect, Kind::text}));
    const auto rects = recorder.ofKind(Kind::rect);
    // Index 0 is the canvas's own back, so the toggle's rectangles start at index 1.
    EXPECT_EQ(rects[1].rect, absolute(*toggle->bounds()));
    EXPECT_EQ(recorder.ofKind(Kind::text)[0].text, "T");
}

// Moves one box about a 100 x 100 canvas. It has to lie strictly inside to be drawn, and touching
// an edge already counts as outside, unless it is modal.
TEST_F(Drawing, WidgetsOnTheCanvasEdgeAreDrawnOnlyWhenModal) {
    auto canvas = makeCanvas(0, 0, 100, 100);
    // With the canvas's own back hidden, the rectangle count is the box's alone: one for its back,
    // or zero when it is skipped.
    canvas->setBackShown(false);
    auto* box = new Box(0, 0, 50, 10);
    canvas->addChild(box);
    struct Case {
        float x;
        bool modal;
        bool drawn;
    };
    // The box is 50 wide, so x = 49 ends at 99, x = 50 ends at 100 on the edge, and x = 80 ends at
    // 130, well outside.
    const Case cases[] = {
        {49, false, true},   // right edge at 99: inside
        {50, false, false},  // right edge on the canvas edge
        {0, false, false},   // left edge on the canvas edge
        {80, false, false},  // crossing the edge
        {80, true, true},    // modal widgets are drawn anyway
    };
    for (const auto& c : cases) {
        // Writes the position directly, bypassing the canvas's layout. A y of 10 keeps the box
        // clear of the top and bottom edges, so only x decides.
        box->bounds()->x = c.x;
        box->bounds()->y = 10;
        box->setModal(c.modal);
        recorder.reset();
        canvas->draw();
        EXPECT_EQ(recorder.ofKind(Kind::rect).size(), c.drawn ? 1u : 0u)
            << c.x << " modal " << c.modal;
    }
}

}  // namespace
