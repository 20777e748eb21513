#pragma once
// What the direct decoders share: the opening of their input, the turning of a picture its camera
// meant to be seen otherwise, and one entry per format. Internal to the decoders.

#include <cstdio>
#include <functional>
#include <span>

#include "Decoders.h"

namespace pictoma::direct {

using SizeCheck = std::function<bool(Size)>;

// Each format's entry. Only the JPEG decoder has options.
DirectDecode OpenJpeg(const EncodedInput& input, const DirectOptions& options,
                      const SizeCheck& check);
DirectDecode OpenPng(const EncodedInput& input, const DirectOptions&, const SizeCheck& check);
DirectDecode OpenGif(const EncodedInput& input, const DirectOptions&, const SizeCheck& check);
DirectDecode OpenWebp(const EncodedInput& input, const DirectOptions&, const SizeCheck& check);
DirectDecode OpenTiff(const EncodedInput& input, const DirectOptions&, const SizeCheck& check);

// A format's name, as DirectFormatOf gives it, and its entry.
struct FormatEntry {
    const char* format;
    DirectDecode (*open)(const EncodedInput&, const DirectOptions&, const SizeCheck&);
};
// OpenDirect and ImportDirect over the formats of `entries` alone: for the others, no picture
// and no error.
DirectDecode OpenWith(std::span<const FormatEntry> entries, const EncodedInput& input,
                      const DirectOptions& options, const SizeCheck& check);
DirectImport ImportWith(std::span<const FormatEntry> entries, const EncodedInput& input,
                        const DirectOptions& options, const ImportOptions& importOptions,
                        const SizeCheck& check);

// A FILE opened for reading that closes itself.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
// The file of a file input; null for bytes in memory or when it cannot be opened.
File OpenFile(const EncodedInput& input);

// The whole input in memory: the bytes themselves, or the file read (null when it cannot be, or
// is longer than `limit`).
std::shared_ptr<const std::vector<std::uint8_t>> WholeInput(const EncodedInput& input,
                                                            std::size_t limit);

// The orientation an EXIF block (a TIFF structure, after "Exif\0\0") gives, 1..8; 1 when it gives
// none or none that makes sense.
int ExifOrientation(const std::uint8_t* data, std::size_t size);
// A picture's size once turned by `orientation` (5..8 swap the sides).
Size Oriented(Size size, int orientation);
// The picture turned by an EXIF orientation, as Qt's readers turn it: mirrored (2, 3, 4, 5, 7)
// and then turned a quarter clockwise (5, 6, 7), or a quarter anticlockwise (8).
RgbaImage Orient(const RgbaImage& image, int orientation);

// The widest picture streamed: a row of it (16-bit RGBA) takes 8 MiB. A wider one is left to the
// other road, whose decode limit refuses it; a header may declare 2^31 pixels across in a few
// bytes.
constexpr std::int64_t kMaxStreamedWidth = std::int64_t(1) << 20;

// Whether a picture of w x h pixels of `bytesPerPixel` may be decoded and held whole.
bool MayHold(std::int64_t w, std::int64_t h, int bytesPerPixel);

}  // namespace pictoma::direct
