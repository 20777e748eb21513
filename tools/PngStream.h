#pragma once
// Writes a one-bit picture as a PNG file a row at a time, so that a picture of any size goes out
// without being held whole: a two-colour palette (index 0 white, 1 black, the picture's own bit
// values), each picture pixel `scale` x `scale` PNG pixels, deflated as the rows come.

#include <cstdint>
#include <memory>

#include "AtomicFile.h"

namespace pictoma {

class PngStream {
public:
    // Puts the signature and the header at once; `scale` is 1..16.
    PngStream(int width, int height, int scale, const PutData& put);
    ~PngStream();
    PngStream(const PngStream&) = delete;
    PngStream& operator=(const PngStream&) = delete;

    // The next row of the picture: BytesPerRow(width) bytes, leftmost pixel in the most
    // significant bit, set bit = black. Bits past the width are ignored.
    void AddRow(const std::uint8_t* row);
    // After the last row: the rest of the data and the end of the file.
    void Finish();

private:
    struct Deflater;
    void Chunk(const char* type, const std::uint8_t* data, std::size_t size);
    void Deflate(const std::uint8_t* data, std::size_t size, bool last);

    int m_width;
    int m_scale;
    const PutData& m_put;
    std::unique_ptr<Deflater> m_deflater;
};

}  // namespace pictoma
