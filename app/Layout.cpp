#include "app/Layout.h"

namespace framepair {

float displayWidthFor(int windowWidth) { return static_cast<float>(windowWidth / 2 - 80); }

Layout layoutFor(float displayWidth, float displayHeight) {
    Layout layout;
    layout.displayWidth = displayWidth;
    layout.displayHeight = displayHeight;
    // The pictures sit 20 pixels in from the top left, 10 pixels apart.
    layout.picture1 = {20, 20};
    layout.picture2 = {displayWidth + 30, 20};
    // The panels sit in rows below the pictures.
    layout.video1Panel = {10, displayHeight + 75};
    // Each video's panel follows its picture.
    layout.video2Panel = {displayWidth + 30, displayHeight + 75};
    layout.mainPanel = {10, displayHeight + 125};
    layout.speedPanel = {10, displayHeight + 200};
    layout.buttonPanel = {500, displayHeight + 200};
    return layout;
}

}  // namespace framepair
