#pragma once
// The picture turned and mirrored exactly, pixel for pixel (no resampling), and scrolled by whole
// pixels with wrap-around. Each returns a whole picture whose bits past the width are clear.

#include "mono.h"

namespace pictoma {

// A quarter turn clockwise: a width x height picture becomes height x width; the top row becomes
// the right column.
Picture RotatedClockwise(const Picture& picture);
// A quarter turn counter-clockwise: the top row becomes the left column.
Picture RotatedCounterClockwise(const Picture& picture);
// A half turn: the top-left pixel becomes the bottom-right one.
Picture Rotated180(const Picture& picture);
// Mirrored left to right, and top to bottom.
Picture FlippedHorizontally(const Picture& picture);
Picture FlippedVertically(const Picture& picture);
// Every pixel moved by (dx, dy); what leaves one edge comes back in at the opposite one.
Picture Scrolled(const Picture& picture, int dx, int dy);

}  // namespace pictoma
