#pragma once
// Text drawn for the Text tool: a UTF-8 string in a chosen font, rendered without antialiasing at
// a whole pixel size and turned into a one-bit mask whose set bits are the ink.

#include <string_view>

#include <QImage>
#include <QString>

#include "mono.h"

namespace pictoma {

// The pixel font the setup installs, at the size its glyphs were drawn for: every stroke lands
// on whole pixels there.
inline constexpr char kPixelFontFamily[] = "Unifont";
constexpr int kPixelFontSize = 16;

// Font sizes offered, in pixels (the height Qt gives the font, not the height of a capital).
constexpr int kMinTextPixels = 4;
constexpr int kMaxTextPixels = 128;

// Text is laid out in a box no larger than this on either side; text beyond it is cut off, so
// that a pasted book still gives a mask of bounded size.
constexpr int kMaxTextSide = 2048;

// A font for the Text tool. pixelSize outside kMinTextPixels..kMaxTextPixels is brought into
// that range when the text is drawn.
struct TextFont {
    QString family;
    int pixelSize = kPixelFontSize;
    bool bold = false;
    bool operator==(const TextFont&) const = default;
};

// The pixel font at its native size, regular.
TextFont DefaultTextFont();

// A text drawn as a mask. The text's box is its lines stacked at the font's line spacing, as wide
// as the widest line's advance; the mask covers that box and any ink outside it (a glyph that
// reaches left of its origin, the extra column of a bold). The caller puts the box's top-left at
// the clicked point by placing the mask's top-left at (click.x - originX, click.y - originY).
struct TextMask {
    Picture mask;     // set bit = ink; 0 x 0 for a text with neither advance nor ink ("")
    int originX = 0;  // the text box's top-left within the mask
    int originY = 0;
    int baseline = 0;  // the first line's baseline, in rows below the box's top
};

// Draws `utf8` ('\n' starts a new line, '\r' is ignored, invalid bytes show as the replacement
// character) in `font` and returns its mask. A font without a bold face is made bold by adding
// one pixel of ink to the right of every inked pixel. Qt's own stand-in is used for a family that
// is not installed.
TextMask RenderText(std::string_view utf8, const TextFont& font);

// The raster RenderText thresholds: the text drawn black on white (Format_Grayscale8) with a
// margin on every side. With antialiasing off every pixel is 0 or 255; RenderText still counts a
// pixel darker than middle grey as ink should a font engine give grey anyway.
QImage TextRaster(std::string_view utf8, const TextFont& font);

}  // namespace pictoma
