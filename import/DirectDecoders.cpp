/*
 * Gives the direct decoders their shared helpers: opening the input as a file, reading it whole up
 * to a limit, reading the EXIF orientation from a TIFF-structured block, and turning an RGBA
 * picture by it. OpenWith picks the entry whose format matches the caller's given format or the
 * input's first bytes, and hands the input to that entry. ImportWith runs OpenWith and then the
 * import pipeline inside one try block, so a failure in either comes back as the error string.
 */
#include <algorithm>
#include <cstring>
#include <exception>

#include "DirectSources.h"

namespace pictoma {

namespace direct {

// Callers check input.bytes first, since in-memory input gives null here just as a failed fopen
// does.
File OpenFile(const EncodedInput& input) {
    if (input.bytes) return nullptr;
    return File(std::fopen(input.path.c_str(), "rb"));
}

std::shared_ptr<const std::vector<std::uint8_t>> WholeInput(const EncodedInput& input,
                                                            std::size_t limit) {
    // In-memory bytes are shared, not copied; bytes over the limit give null rather than a
    // truncated copy.
    if (input.bytes) return input.bytes->size() <= limit ? input.bytes : nullptr;
    const File file = OpenFile(input);
    if (!file) return nullptr;
    auto data = std::make_shared<std::vector<std::uint8_t>>();
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t used = 0;
    // Reads 1 MiB chunks, growing the vector before each; a short read ends the loop. A 2.5 MiB
    // file reads 1, 1 and 0.5 MiB, so used is 2.5 MiB before the final resize. The limit is tested
    // after each chunk, so at most one chunk past the limit is read before giving up.
    for (;;) {
        data->resize(used + kChunk);
        const std::size_t got = std::fread(data->data() + used, 1, kChunk, file.get());
        used += got;
        if (used > limit) return nullptr;
        if (got < kChunk) break;
    }
    // A short read caused by an error rather than the end of the file gives null, not a partial
    // picture.
    if (std::ferror(file.get())) return nullptr;
    data->resize(used);
    return data;
}

int ExifOrientation(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 1;
    const bool little = data[0] == 'I' && data[1] == 'I';
    if (!little && !(data[0] == 'M' && data[1] == 'M')) return 1;
    const auto u16 = [&](std::size_t at) -> unsigned {
        return little ? unsigned(data[at]) | unsigned(data[at + 1]) << 8
                      : unsigned(data[at]) << 8 | unsigned(data[at + 1]);
    };
    const auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16
                      : std::uint32_t(u16(at)) << 16 | std::uint32_t(u16(at + 2));
    };
    if (u16(2) != 42) return 1;
    const std::uint32_t ifd = u32(4);
    // size is at least 8 here, so size - 2 cannot wrap; this keeps the two-byte entry count inside
    // the data.
    if (ifd > size - 2) return 1;
    const unsigned entries = u16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        // Each entry is 12 bytes after the two-byte count: tag at 0, type at 2, count at 4, value
        // at 8.
        const std::size_t at = std::size_t(ifd) + 2 + std::size_t(i) * 12;
        if (at + 12 > size) return 1;
        if (u16(at) != 0x0112) continue;
        const unsigned value = u16(at + 8);  // a SHORT sits at the start of the value field
        // Type 3 is SHORT. The first orientation tag decides: one with another type or a value
        // outside 1..8 gives 1, and later entries are not read.
        return u16(at + 2) == 3 && value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

Size Oriented(Size size, int orientation) {
    return orientation >= 5 ? Size{size.height, size.width} : size;
}

RgbaImage Orient(const RgbaImage& image, int orientation) {
    if (orientation <= 1 || orientation > 8) return image;
    // Qt's order: mirror across (m), mirror up-down (f), then a quarter turn clockwise (r).
    const bool m = orientation == 2 || orientation == 3 || orientation == 7;
    const bool f = orientation == 3 || orientation == 4 || orientation == 5;
    const bool r = orientation >= 5 && orientation <= 7;
    const int w = image.width, h = image.height;
    const Size out = Oriented({w, h}, orientation);
    RgbaImage turned(out.width, out.height);
    // Maps a coordinate of the mirrored picture back to the original's pixel.
    const auto source = [&](int x, int y) {
        if (m) x = w - 1 - x;
        if (f) y = h - 1 - y;
        return image.pixels.data() + (std::size_t(y) * w + x) * kRgbaBytes;
    };
    for (int y = 0; y < out.height; ++y) {
        std::uint8_t* row = turned.Row(y);
        for (int x = 0; x < out.width; ++x, row += kRgbaBytes) {
            // Clockwise: the output's (x, y) is the mirrored picture's (y, h - 1 - x);
            // anticlockwise: its (w - 1 - y, x).
            const std::uint8_t* p = orientation == 8 ? source(w - 1 - y, x)
                                    : r              ? source(y, h - 1 - x)
                                                     : source(x, y);
            std::memcpy(row, p, kRgbaBytes);
        }
    }
    return turned;
}

bool MayHold(std::int64_t w, std::int64_t h, int bytesPerPixel) {
    // Dividing the limit instead of multiplying by bytesPerPixel keeps the product in range. At 4
    // bytes a pixel the limit is 268,435,456 pixels.
    return w > 0 && h > 0 && w * h <= kHeldDecodeLimitBytes / bytesPerPixel;
}

namespace {

std::string FormatOf(const EncodedInput& input) {
    if (!input.format.empty()) return input.format;
    // Twelve bytes reach the WebP signature, which sits at offset 8.
    std::uint8_t head[12] = {};
    std::size_t got = 0;
    if (input.bytes) {
        got = std::min(input.bytes->size(), sizeof head);
        if (got > 0)
            std::memcpy(head, input.bytes->data(), got);  // an empty vector's data may be null
    } else if (const File file = OpenFile(input)) {
        // A file that cannot be opened leaves got at 0, which gives an empty format.
        got = std::fread(head, 1, sizeof head, file.get());
    }
    return DirectFormatOf(head, got);
}

}  // namespace

DirectDecode OpenWith(std::span<const FormatEntry> entries, const EncodedInput& input,
                      const DirectOptions& options, const SizeCheck& check) {
    const std::string format = FormatOf(input);
    for (const FormatEntry& entry : entries)
        if (format == entry.format) return entry.open(input, options, check);
    // An unknown format gives no source, no error and stopped false, so the caller takes the other
    // road.
    return {};
}

DirectImport ImportWith(std::span<const FormatEntry> entries, const EncodedInput& input,
                        const DirectOptions& options, const ImportOptions& importOptions,
                        const SizeCheck& check) {
    // Whatever goes wrong comes back as a value: the converter loads this code as a module with a
    // C++ runtime of its own, and an exception must not pass from one to the other.
    try {
        const DirectDecode direct = OpenWith(entries, input, options, check);
        if (!direct.source) return {std::nullopt, direct.error};
        // ImportPicture may still throw, for example a DecodeError raised while rows are decoded.
        return {ImportPicture(*direct.source, importOptions), {}};
    } catch (const std::exception& e) {
        return {std::nullopt, e.what()};
    } catch (...) {
        return {std::nullopt, "the decoder failed"};
    }
}

}  // namespace direct

}  // namespace pictoma
