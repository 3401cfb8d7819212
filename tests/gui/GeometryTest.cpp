// Rectangles, parent chains, the strict inside test and the range mapping.

#include <gtest/gtest.h>

#include <cfloat>

#include "gui/Rect.h"
#include "gui/Types.h"

namespace {

// The half sizes are stored values that the setters must refresh along with the size. They are
// kept as floats: a width of 7 gives 3.5, where integer division would give 3.
TEST(Rect, ConstructionSetsHalfSizesAndNoParent) {
    gui::Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.halfWidth, 15);
    EXPECT_EQ(r.halfHeight, 20);
    EXPECT_EQ(r.parent, nullptr);
    r.setWidth(7);
    r.setHeight(9);
    EXPECT_EQ(r.halfWidth, 3.5f);
    EXPECT_EQ(r.halfHeight, 4.5f);
}

// Each rectangle holds a position relative to its parent, so the leaf's absolute x is 5 + 100 + 1
// = 106 and its y is 5 + 50 + 2 = 57. Setting the root's x to 11 gives 5 + 100 + 11 = 116 with no
// call on the leaf, so a sum remembered by the leaf would go stale here.
TEST(Rect, AbsolutePositionSumsTheParentChain) {
    gui::Rect root(1, 2, 500, 500);
    gui::Rect middle(100, 50, 200, 200);
    gui::Rect leaf(5, 5, 10, 10);
    middle.parent = &root;
    leaf.parent = &middle;
    EXPECT_EQ(leaf.absoluteX(), 106);
    EXPECT_EQ(leaf.absoluteY(), 57);
    // Moving an ancestor moves the leaf.
    root.setX(11);
    EXPECT_EQ(leaf.absoluteX(), 116);
}

struct ContainsCase {
    float px, py;
    bool inside;
};

// The rectangle spans x 10 to 40 and y 20 to 60. Each edge case puts one coordinate exactly on a
// bound and keeps the other well inside, so a single comparison that let equality through would
// fail its own row.
TEST(Rect, ContainsIsStrictOnEveryEdge) {
    const gui::Rect r(10, 20, 30, 40);
    const ContainsCase cases[] = {
        {10, 30, false},  // left edge
        {40, 30, false},  // right edge
        {20, 20, false},  // top edge
        {20, 60, false},  // bottom edge
        {10.5f, 20.5f, true}, {39.9f, 59.9f, true}, {9, 30, false}, {41, 30, false},
    };
    for (const auto& c : cases) EXPECT_EQ(r.contains(c.px, c.py), c.inside) << c.px << "," << c.py;
}

// The child spans 110 to 130 on both axes once the canvas position is added. The point (20, 20)
// lies inside its relative span of 10 to 30, so a test that ignored the parent would wrongly
// accept it.
TEST(Rect, ContainsWorksInAbsoluteCoordinates) {
    gui::Rect canvas(100, 100, 300, 300);
    gui::Rect child(10, 10, 20, 20);
    child.parent = &canvas;
    EXPECT_TRUE(child.contains(120, 120));
    EXPECT_FALSE(child.contains(20, 20));  // the relative position is not a window position
}

// The rectangle starts at (60, 80) in absolute terms, and the parent's zero size plays no part in
// that. The corner (260, 180) maps to (260 - 60) / 200 = 1 and (180 - 80) / 100 = 1.
TEST(Rect, RelativePointMapsCornersToZeroAndOne) {
    gui::Rect parent(50, 60, 0, 0);
    gui::Rect r(10, 20, 200, 100);
    r.parent = &parent;
    const gui::Point topLeft = r.relativePoint(60, 80);
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 0);
    const gui::Point bottomRight = r.relativePoint(260, 180);
    EXPECT_FLOAT_EQ(bottomRight.x, 1);
    EXPECT_FLOAT_EQ(bottomRight.y, 1);
    // Points outside are not clamped: x gives (10 - 60) / 200 = -0.25 and y gives (300 - 80) / 100
    // = 2.2.
    const gui::Point outside = r.relativePoint(10, 300);
    EXPECT_LT(outside.x, 0);
    EXPECT_GT(outside.y, 1);
}

// Dividing by a width or height of 0 would give infinity for this point, so each empty axis has to
// yield 0 instead.
TEST(Rect, RelativePointOfAZeroSizeRectangleIsFinite) {
    const gui::Rect r(0, 0, 0, 0);
    const gui::Point p = r.relativePoint(5, 5);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

struct MapCase {
    float value, inMin, inMax, outMin, outMax;
    bool clamp;
    float expected;
};

// A falling range runs through the same formula: 2 in [10, 0] is (2 - 10) / (0 - 10) = 0.8. With a
// falling output the clamp must order its bounds first, since 100 is then the maximum although it
// is passed as outMin.
TEST(MapLinear, RisingFallingClampedAndNot) {
    const MapCase cases[] = {
        {5, 0, 10, 0, 1, true, 0.5f},
        {15, 0, 10, 0, 1, false, 1.5f},  // extrapolates without clamp
        {15, 0, 10, 0, 1, true, 1},      // clamped to the top
        {-5, 0, 10, 0, 1, true, 0},      // clamped to the bottom
        {-5, 0, 10, 0, 1, false, -0.5f},
        {5, 0, 10, 100, 0, true, 50},  // falling output range
        {-1, 0, 10, 100, 0, true, 100},
        {11, 0, 10, 100, 0, true, 0},
        {11, 0, 10, 100, 0, false, -10},
        {2, 10, 0, 0, 1, true, 0.8f},  // falling input range
        {7, 3, 3, 10, 20, true, 10},   // empty input range: outputMin
        {7, 3, 3, 10, 20, false, 10},
        {3, 0, FLT_EPSILON / 2, 10, 20, false, 10},  // narrower than epsilon counts as empty
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(gui::mapLinear(c.value, c.inMin, c.inMax, c.outMin, c.outMax, c.clamp),
                        c.expected)
            << c.value << " in [" << c.inMin << "," << c.inMax << "] -> [" << c.outMin << ","
            << c.outMax << "] clamp " << c.clamp;
}

// The step of 0.5 is exact in a float, so the sweep reaches both ends and lands on 0 and 10
// themselves. The comparisons have no tolerance: a clamped result may not pass a bound even by
// rounding.
TEST(MapLinear, ClampedResultLiesBetweenTheBoundsForAnyInput) {
    for (float v = -50; v <= 50; v += 0.5f) {
        const float rising = gui::mapLinear(v, 0, 10, -3, 7, true);
        EXPECT_GE(rising, -3);
        EXPECT_LE(rising, 7);
        const float falling = gui::mapLinear(v, 0, 10, 7, -3, true);
        EXPECT_GE(falling, -3);
        EXPECT_LE(falling, 7);
    }
}

}  // namespace
