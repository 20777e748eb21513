#pragma once
// Bitmaps that Qt's BMP reader reads otherwise than the file means, mended on the import road:
// the file's bytes before Qt reads them, or the decoded image after.

#include <QByteArray>
#include <QImage>

namespace pictoma {

// Bytes from the start of a bitmap that hold every field the mends below look at.
constexpr qint64 kBmpQuirkHeadBytes = 70;

// True when `head` (the first bytes of a file) is an OS/2 bitmap with a 12-byte info header whose
// palette, as its pixel offset places it, is shorter than its depth allows: such a header has no
// count of colours, and Qt then takes a whole palette and starts the pixels after it.
bool HasShortOs2Palette(const QByteArray& head);
// The whole `bmp` with that palette padded with black entries to full size and the offsets moved
// to match, so that the pixels are read from where the file puts them; empty for any other file.
QByteArray PadShortOs2Palette(const QByteArray& bmp);

// True when `head` (the first bytes of a file) is a run-length bitmap (4 or 8 bits per pixel). Its
// stream may skip pixels (a delta, a line or the picture ended early) that Qt's reader leaves as
// the memory held them; the import decodes such a bitmap into an image cleared beforehand, so
// that every skipped pixel is palette entry 0, the same on every system and every run.
bool IsRunLengthBitmap(const QByteArray& head);

// A bit-field bitmap (`head`, its first bytes) whose alpha mask has fewer than 8 bits: Qt shifts
// the stored value up without widening it (a one-bit alpha of 1 comes out 128, half
// transparent); the alpha of every pixel of `image`, as Qt decoded it, is widened to 0..255 here
// (one bit: transparent or opaque). Any other bitmap or image is left as it is.
void MendBitFieldAlpha(const QByteArray& head, QImage& image);

}  // namespace pictoma
