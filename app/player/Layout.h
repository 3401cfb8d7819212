#pragma once
#include "kit/Rectangle.h"

namespace framepair {

/// A top-left corner in window pixels.
struct Position {
    float x = 0, y = 0;
};

/// Where things go in the window: the two pictures' places side by side at the
/// top (displayWidth × displayHeight each), each picture in its own proportions
/// centred in its place, and the panels in rows below the places.
struct Layout {
    float displayWidth = 0, displayHeight = 0;
    Position place1, place2;
    kit::Rectangle picture1, picture2;
    Position video1Panel, video2Panel, mainPanel, speedPanel, buttonPanel;
};

/// The height the panels below the pictures take, with a margin to the window's edge.
constexpr float panelsHeight = 240;

/// Everything's place in a window of this size, for pictures of these
/// proportions (width over height). The places take video 1's proportions,
/// no taller than leaves room for the panels below them.
Layout layoutFor(int windowWidth, int windowHeight, float proportions1, float proportions2);

/// Where a video's scope is drawn: over the lower part of its picture place (the same
/// size for both videos, so their scopes read at one scale), the upper part of the
/// picture still in view.
kit::Rectangle scopePlace(Position place, float width, float height);

/// The largest rectangle of these proportions inside the place, centred in it.
kit::Rectangle fitInside(Position place, float width, float height, float proportions);

}  // namespace framepair
