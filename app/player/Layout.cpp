#include "app/player/Layout.h"

#include <algorithm>
#include <cmath>

namespace framepair {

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

Layout layoutFor(int windowWidth, int windowHeight, float proportions1, float proportions2) {
    Layout layout;
    const float width = static_cast<float>(windowWidth / 2 - 80);
    // A tall video 1 would push the panels out of the window; a very low window
    // still leaves the pictures a few pixels.
    const float tallest = std::max(static_cast<float>(windowHeight) - panelsHeight, 10.0f);
    layout.displayWidth = width;
    layout.displayHeight = std::min(width / proportions1, tallest);
    const float height = layout.displayHeight;
    // The places sit 20 pixels in from the top left, 10 pixels apart.
    layout.place1 = {20, 20};
    layout.place2 = {width + 30, 20};
    layout.picture1 = fitInside(layout.place1, width, height, proportions1);
    layout.picture2 = fitInside(layout.place2, width, height, proportions2);
    // The panels sit in rows below the places; each video's panel follows its place.
    layout.video1Panel = {10, height + 75};
    layout.video2Panel = {width + 30, height + 75};
    layout.mainPanel = {10, height + 125};
    layout.speedPanel = {10, height + 200};
    layout.buttonPanel = {500, height + 200};
    return layout;
}

}  // namespace framepair
