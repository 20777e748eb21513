/*
 * Rectangle arithmetic and pixel copying for the canvas selection. Rectangles are half-open:
 * `right` and `bottom` lie one past the last pixel. `ClipToPicture` and `IsEmpty` guard every
 * pixel loop, so no loop reads or writes off the picture. `Land` is the one place where floating
 * pixels reach the picture.
 */
#include "Selection.h"

#include <algorithm>

namespace pictoma {

// The +1 makes the pixel given last part of the rectangle; for example (3,5) and (1,2) give
// {1,2,4,6}.
Rect RectOfPixels(PixelPoint a, PixelPoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
}

Rect ClipToPicture(Rect rect, Size size) {
    return {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, size.width),
            std::min(rect.bottom, size.height)};
}

bool IsEmpty(const Rect& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

Rect Union(const Rect& a, const Rect& b) {
    // An empty side is ignored instead of pulling the result towards its corner.
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

Picture CopyPixels(const Picture& picture, const Rect& rect) {
    const Rect in = ClipToPicture(rect, {picture.width, picture.height});
    // A rectangle that misses the picture gives a default-constructed Picture.
    if (IsEmpty(in)) return {};
    Picture part(in.right - in.left, in.bottom - in.top);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            if (picture.Black(in.left + x, in.top + y)) part.Set(x, y, true);
    return part;
}

void ClearPixels(Picture& picture, const Rect& rect) {
    const Rect in = ClipToPicture(rect, {picture.width, picture.height});
    for (int y = in.top; y < in.bottom; ++y)
        for (int x = in.left; x < in.right; ++x)
            picture.Set(x, y, false);
}

void Land(Picture& picture, const FloatingPixels& floating) {
    // Clearing comes first, so pixels moved onto an overlapping part of their old place survive.
    if (floating.liftedFrom) ClearPixels(picture, *floating.liftedFrom);
    const Rect in = ClipToPicture(floating.Bounds(), {picture.width, picture.height});
    for (int y = in.top; y < in.bottom; ++y) {
        for (int x = in.left; x < in.right; ++x) {
            // fx and fy are positions inside the floating pixels, and they are always in range
            // because the loop runs over the clipped bounds.
            const int fx = x - floating.at.x, fy = y - floating.at.y;
            if (floating.mask && !floating.mask->Black(fx, fy)) continue;
            picture.Set(x, y, floating.pixels.Black(fx, fy));
        }
    }
}

}  // namespace pictoma
