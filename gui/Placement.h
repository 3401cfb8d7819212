#pragma once
#include <cstdint>

namespace gui {

/// Where a canvas puts a new widget relative to the last one it placed.
enum Placement : std::int32_t {
    placeBelow = 0,  ///< spacing under the last padded rectangle
    placeAbove = 1,  ///< touching the last padded rectangle from above
    placeLeft = 2,   ///< touching it from the left, top edges level
    placeRight = 3,  ///< spacing beyond it to the right, top edges level
};

/// Then moves the new widget to an edge of the canvas.
enum Alignment : std::int32_t {
    alignLeft = 0,    ///< x = spacing
    alignFree = 1,    ///< no change
    alignRight = 2,   ///< right edge at canvas width − spacing
    alignTop = 3,     ///< y = spacing
    alignBottom = 4,  ///< bottom edge at canvas height − spacing
};

}  // namespace gui
