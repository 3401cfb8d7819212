#pragma once

namespace gui {

/// A point in window or relative coordinates.
struct Point {
    float x = 0, y = 0;
};

/// A rectangle positioned relative to an optional parent rectangle. The half
/// sizes always follow the width and height.
struct Rect {
    float x = 0, y = 0;
    float width = 0, height = 0;
    float halfWidth = 0, halfHeight = 0;
    Rect* parent = nullptr;  ///< not owned; null: x and y are window coordinates

    Rect() = default;
    Rect(float x, float y, float width, float height);

    void setX(float value) { x = value; }
    void setY(float value) { y = value; }
    void setWidth(float value);
    void setHeight(float value);

    /// Position in window coordinates, summed up the parent chain.
    float absoluteX() const;
    float absoluteY() const;

    /// Strictly inside: a point on any edge is outside.
    bool contains(float px, float py) const;

    /// Draws the rectangle at its absolute position in the kit's current colour
    /// and fill mode (the caller sets both; rectangle mode must be corner).
    void draw() const;

    /// The point relative to this rectangle: (0, 0) at the top-left corner,
    /// (1, 1) at the bottom-right, unclamped. A zero-size axis gives 0.
    Point relativePoint(float px, float py) const;
};

}  // namespace gui
