#pragma once
#include "kit/Rectangle.h"

namespace framepair {

/// A top-left corner in window pixels.
struct Position {
    float x = 0, y = 0;
};

/// The sizes of the panels' contents the layout works around, measured from the
/// built widgets (the defaults are the player's own, in its font).
struct PanelContent {
    float speedsWidth = 436;  ///< every speed in one row
    float speedWidth = 61;    ///< the widest speed with its label
    float speedHeight = 20;   ///< a row of speeds
    int speeds = 8;
    float buttonPanelWidth = 304, buttonPanelHeight = 26;  ///< around ABOUT and EXPORT FRAME
};

/// Where things go in the window: the two pictures' places side by side at the
/// top (displayWidth × displayHeight each), each picture in its own proportions
/// centred in its place, and the panels in rows below the places. The sliders
/// stretch with the places; the speeds wrap onto more rows, and the buttons onto
/// the row below the speeds, when the window is too narrow for them side by side.
struct Layout {
    float displayWidth = 0, displayHeight = 0;
    Position place1, place2;
    kit::Rectangle picture1, picture2;
    Position video1Panel, video2Panel, mainPanel, speedPanel, buttonPanel;
    float positionSliderWidth = 0;  ///< each video's own slider
    float timeSliderWidth = 0;
    float mainRuleWidth = 0;  ///< the line along the top of the main panel
    float speedPanelWidth = 0, speedPanelHeight = 0;
    int speedColumns = 0;       ///< speeds in a row
    kit::Rectangle aboutPanel;  ///< the help overlay
};

/// The height the panels below the pictures take, with a margin to the window's edge.
constexpr float panelsHeight = 240;

/// Everything's place in a window of this size, for pictures of these
/// proportions (width over height). The places take video 1's proportions,
/// no taller than leaves room for the panels below them. Any size gives a
/// layout; below 800 × 500 it may run out of the window.
Layout layoutFor(int windowWidth, int windowHeight, float proportions1, float proportions2,
                 const PanelContent& content = {});

/// Where a video's scope is drawn: over the lower part of its picture place (the same
/// size for both videos, so their scopes read at one scale), the upper part of the
/// picture still in view.
kit::Rectangle scopePlace(Position place, float width, float height);

/// The largest rectangle of these proportions inside the place, centred in it.
kit::Rectangle fitInside(Position place, float width, float height, float proportions);

}  // namespace framepair
