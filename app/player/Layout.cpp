#include "app/player/Layout.h"

#include <algorithm>
#include <cmath>

namespace framepair {

namespace {

// Between the panels and the window's edges, and between panels side by side.
constexpr float margin = 10;
// Nothing shrinks below these, so that a tiny window still gets a layout that draws.
constexpr float smallestPlace = 40, smallestSlider = 20, smallestOverlay = 20;
// The speed panel's margins around its speeds.
constexpr float speedMarginWidth = 14, speedMarginHeight = 10;
// The buttons stand no further right than this, beside the speeds.
constexpr float buttonsX = 500;
// The help overlay at its largest.
constexpr float overlayWidth = 1260, overlayHeight = 500;

/// The bottom row: the speeds (wrapped onto more rows in a narrow window), and the
/// buttons beside them while they fit, else on a row of their own below.
struct BottomRow {
    float speedWidth = 0, speedHeight = 0;
    int columns = 0;
    bool buttonsBeside = true;
    float buttonX = margin;
    /// What the row takes below the pictures beyond one row of speeds.
    float extraHeight = 0;
};

BottomRow bottomRowFor(float windowWidth, const PanelContent& content) {
    BottomRow row;
    const float room = windowWidth - 2 * margin;
    const int speeds = std::max(content.speeds, 1);
    row.columns = speeds;
    if (content.speedsWidth + speedMarginWidth > room) {
        const float perRow = std::floor((room - speedMarginWidth) / content.speedWidth);
        row.columns = std::clamp(static_cast<int>(perRow), 1, speeds);
    }
    const int rows = (speeds + row.columns - 1) / row.columns;
    row.speedWidth = rows == 1 ? content.speedsWidth + speedMarginWidth
                               : row.columns * content.speedWidth + speedMarginWidth;
    row.speedHeight = rows * content.speedHeight + speedMarginHeight;

    const float speedRight = margin + row.speedWidth;
    row.buttonX = std::min(buttonsX, windowWidth - margin - content.buttonPanelWidth);
    row.buttonsBeside = row.buttonX >= speedRight + margin;
    if (!row.buttonsBeside) row.buttonX = margin;
    row.extraHeight = (rows - 1) * content.speedHeight;
    if (!row.buttonsBeside) row.extraHeight += content.buttonPanelHeight + speedMarginHeight / 2;
    return row;
}

}  // namespace

kit::Rectangle fitInside(Position place, float width, float height, float proportions) {
    kit::Rectangle picture{place.x, place.y, width, width / proportions};
    if (picture.height > height) {
        picture.height = height;
        picture.width = height * proportions;
    }
    picture.x += (width - picture.width) / 2;
    picture.y += (height - picture.height) / 2;
    return picture;
}

kit::Rectangle scopePlace(Position place, float width, float height) {
    // A little less than half the place: the scope reads, and so does the picture above it.
    constexpr float share = 0.45f;
    const float scopeHeight = std::floor(height * share);
    return {place.x, place.y + height - scopeHeight, width, scopeHeight};
}

Layout layoutFor(int windowWidth, int windowHeight, float proportions1, float proportions2,
                 const PanelContent& content) {
    Layout layout;
    const BottomRow row = bottomRowFor(static_cast<float>(windowWidth), content);
    const float width = std::max(static_cast<float>(windowWidth / 2 - 80), smallestPlace);
    // A tall video 1 would push the panels out of the window; a very low window
    // still leaves the pictures a few pixels.
    const float tallest =
        std::max(static_cast<float>(windowHeight) - panelsHeight - row.extraHeight, 10.0f);
    layout.displayWidth = width;
    layout.displayHeight = std::min(width / proportions1, tallest);
    const float height = layout.displayHeight;
    // The places sit 20 pixels in from the top left, 10 pixels apart.
    layout.place1 = {20, 20};
    layout.place2 = {width + 30, 20};
    layout.picture1 = fitInside(layout.place1, width, height, proportions1);
    layout.picture2 = fitInside(layout.place2, width, height, proportions2);

    // The panels sit in rows below the places; each video's panel follows its place.
    layout.video1Panel = {margin, height + 75};
    layout.video2Panel = {width + 30, height + 75};
    layout.mainPanel = {margin, height + 125};
    layout.speedPanel = {margin, height + 200};
    layout.buttonPanel = {row.buttonX, height + 200};
    if (!row.buttonsBeside)
        layout.buttonPanel.y = layout.speedPanel.y + row.speedHeight + speedMarginHeight / 2;

    // Each video's slider is as long as its place, less its play toggle and margins;
    // the time slider runs from under video 1's to the end of video 2's, and the
    // main panel's rule over it ends a little short of that.
    layout.positionSliderWidth = std::max(width - 70, smallestSlider);
    layout.timeSliderWidth = layout.video2Panel.x + layout.positionSliderWidth - layout.mainPanel.x;
    layout.mainRuleWidth = layout.timeSliderWidth + 22;
    layout.speedPanelWidth = row.speedWidth;
    layout.speedPanelHeight = row.speedHeight;
    layout.speedColumns = row.columns;

    // The help overlay ends above the buttons, so that ABOUT, which closes it, stays in sight.
    const float overlayBottom =
        std::min(static_cast<float>(windowHeight), layout.buttonPanel.y) - margin;
    layout.aboutPanel = {
        margin, margin,
        std::clamp(static_cast<float>(windowWidth) - 2 * margin, smallestOverlay, overlayWidth),
        std::clamp(overlayBottom - margin, smallestOverlay, overlayHeight)};
    return layout;
}

}  // namespace framepair
