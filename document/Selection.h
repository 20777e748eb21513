#pragma once
// The canvas selection's pixels: a rectangle of the picture, and the pixels lifted out of it that
// float above the picture (moved, turned, pasted or typed) until they land in it as one step.

#include <optional>

#include "Document.h"
#include "Drawing.h"
#include "UndoHistory.h"
#include "mono.h"

namespace pictoma {

// Pixels floating above the picture at `at` (their top-left; it may lie off the picture). They
// land where they cover the picture; what lies off it is cut away then.
struct FloatingPixels {
    Picture pixels;
    // Which pixels land: only the set ones (typed text, drawn in one colour over the picture);
    // none: every pixel lands, white ones too (a moved or pasted block).
    std::optional<Picture> mask;
    PixelPoint at;
    // Where they were lifted from: filled white when they land. None for pasted or typed pixels.
    std::optional<Rect> liftedFrom;
    // The undo step they land as.
    EditKind kind = EditKind::Move;

    Rect Bounds() const { return {at.x, at.y, at.x + pixels.width, at.y + pixels.height}; }
};

// The rectangle spanned by pixels a and b (either order, both inside), in picture pixels.
Rect RectOfPixels(PixelPoint a, PixelPoint b);
// `rect` limited to a picture of `size`; empty (right <= left or bottom <= top) when it misses it.
Rect ClipToPicture(Rect rect, Size size);
bool IsEmpty(const Rect& rect);
// The smallest rectangle holding both (an empty one holds nothing).
Rect Union(const Rect& a, const Rect& b);

// The pixels of `picture` inside `rect` (clipped to it) as a picture of their own.
Picture CopyPixels(const Picture& picture, const Rect& rect);
// Sets every pixel of `picture` inside `rect` to white.
void ClearPixels(Picture& picture, const Rect& rect);
// Writes the floating pixels into `picture` where they cover it, after filling the place they
// were lifted from with white.
void Land(Picture& picture, const FloatingPixels& floating);

}  // namespace pictoma
