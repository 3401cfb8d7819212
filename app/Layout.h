#pragma once

namespace framepair {

/// A top-left corner in window pixels.
struct Position {
    float x = 0, y = 0;
};

/// Where things go in the window, as functions of the size of the pictures'
/// places (displayWidth × displayHeight): the two places side by side at the
/// top, the panels below them.
struct Layout {
    float displayWidth = 0, displayHeight = 0;
    Position picture1, picture2;
    Position video1Panel, video2Panel, mainPanel, speedPanel, buttonPanel;
};

/// The width of each picture's place in a window this wide.
float displayWidthFor(int windowWidth);

/// Everything's place for pictures' places of this size.
Layout layoutFor(float displayWidth, float displayHeight);

}  // namespace framepair
