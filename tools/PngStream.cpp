/*
 * Streams a one-bit picture out as a PNG file. The constructor puts the signature, IHDR and PLTE
 * chunks and starts a zlib deflate stream. AddRow is called once per picture row: it builds a PNG
 * line (filter byte, then the pixels widened by `scale`) and deflates it `scale` times. Deflate
 * puts an IDAT chunk whenever zlib has produced output. Finish must come after the last row: it
 * flushes zlib and puts IEND. Every byte goes through the `put` callback, which is held by
 * reference and so must outlive the stream.
 */
#include "PngStream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "mono.h"

namespace pictoma {

namespace {

// zlib writes into a buffer of this size, so each IDAT chunk carries at most 64 KiB.
constexpr std::size_t kChunkData = 64 * 1024;  // deflated bytes per IDAT chunk

// Most significant byte first, as PNG requires; for example, 300 becomes 00 00 01 2C.
void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char(std::uint8_t(value >> shift));
}

}  // namespace

struct PngStream::Deflater {
    z_stream stream{};
    // The filter byte is zeroed by assign and never written again, so every line uses filter type
    // 0 (none).
    std::vector<std::uint8_t> line;  // one PNG row: its filter byte, then the scaled pixels
    std::array<std::uint8_t, kChunkData> out{};
};

PngStream::PngStream(int width, int height, int scale, const PutData& put)
    : m_width(width), m_scale(scale), m_put(put), m_deflater(std::make_unique<Deflater>()) {
    m_put(std::string_view("\x89PNG\r\n\x1a\n", 8));
    std::string header;
    // The header's size is the scaled size: width 128 at scale 4 declares 512 pixels, and each
    // line holds 64 pixel bytes plus the filter byte.
    PutBigEndian(header, std::uint32_t(width) * std::uint32_t(scale));
    PutBigEndian(header, std::uint32_t(height) * std::uint32_t(scale));
    header +=
        std::string("\x01\x03\x00\x00\x00", 5);  // 1 bit, palette, deflate, no filter, no interlace
    Chunk("IHDR", reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
    // Index 0 is white and index 1 black, so a set picture bit is written as black without being
    // inverted.
    const std::uint8_t palette[] = {255, 255, 255, 0, 0, 0};
    Chunk("PLTE", palette, sizeof palette);
    deflateInit(&m_deflater->stream, Z_DEFAULT_COMPRESSION);
    m_deflater->line.assign(1 + std::size_t(mono::BytesPerRow(width * scale)), 0);
}

PngStream::~PngStream() {
    deflateEnd(&m_deflater->stream);
}

void PngStream::Chunk(const char* type, const std::uint8_t* data, std::size_t size) {
    std::string head;
    PutBigEndian(head, std::uint32_t(size));
    head.append(type, 4);
    // The CRC covers the chunk type and data but not the length field.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // Not for an empty chunk: crc32 with no data answers its starting value instead.
    if (size > 0) crc = crc32(crc, data, uInt(size));
    std::string tail;
    PutBigEndian(tail, std::uint32_t(crc));
    m_put(head);
    m_put(std::string_view(reinterpret_cast<const char*>(data), size));
    m_put(tail);
}

void PngStream::Deflate(const std::uint8_t* data, std::size_t size, bool last) {
    z_stream& z = m_deflater->stream;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    for (;;) {
        z.next_out = m_deflater->out.data();
        z.avail_out = uInt(m_deflater->out.size());
        const int result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        const std::size_t made = m_deflater->out.size() - z.avail_out;
        if (made > 0) Chunk("IDAT", m_deflater->out.data(), made);
        // Without `last`, the loop ends once the input is used up and the buffer was not filled,
        // since a full buffer may mean zlib holds more output. With `last`, it ends when zlib
        // reports the end of the stream.
        if (last ? result == Z_STREAM_END : z.avail_in == 0 && z.avail_out != 0) break;
    }
}

void PngStream::AddRow(const std::uint8_t* row) {
    std::vector<std::uint8_t>& line = m_deflater->line;
    std::uint8_t* pixels = line.data() + 1;
    const std::size_t bytes = line.size() - 1;
    if (m_scale == 1) {
        std::copy(row, row + bytes, pixels);
    } else {
        std::fill(pixels, pixels + bytes, 0);
        for (int x = 0; x < m_width; ++x) {
            if (!(row[mono::ByteColumnOf(x)] & mono::MaskOf(x))) continue;
            // Picture pixel x fills output pixels x*scale to x*scale+scale-1. At scale 3, x=2 sets
            // bits 6 and 7 of byte 0 and bit 0 of byte 1.
            for (int i = 0, out = x * m_scale; i < m_scale; ++i, ++out)
                pixels[mono::ByteColumnOf(out)] |= mono::MaskOf(out);
        }
    }
    // The bits past the width are the picture's business, not the file's.
    if (const int used = mono::LeftoverPixels(m_width * m_scale); used != 0)
        pixels[bytes - 1] &= mono::LeadingMask(used);
    // Deflating the same line `scale` times repeats it vertically.
    for (int i = 0; i < m_scale; ++i)
        Deflate(line.data(), line.size(), false);
}

void PngStream::Finish() {
    Deflate(nullptr, 0, true);
    Chunk("IEND", nullptr, 0);
}

}  // namespace pictoma
