// TIFF through libtiff, a scanline at a time (strip after strip, as the library decodes them):
// 8-bit grey (black is zero) or RGB, one plane, no alpha, stored top row first; the rows come out
// as Qt's reader gives them. Every other kind (alpha, which Qt reads through premultiplied
// pixels; palettes, one bit, 16 bits, tiles, separate planes, CMYK, other orientations) is left to
// the other road.

#include <tiffio.h>

#include <cstring>

#include "DirectSources.h"

namespace pictoma::direct {

namespace {

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

// Bytes in memory as a libtiff client: reads and seeks over them.
struct Memory {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    toff_t offset = 0;
};

tsize_t MemoryRead(thandle_t h, tdata_t out, tsize_t size) {
    auto* m = static_cast<Memory*>(h);
    if (size < 0 || m->offset > m->bytes->size()) return 0;
    const std::size_t n = std::min<std::size_t>(std::size_t(size), m->bytes->size() - m->offset);
    std::memcpy(out, m->bytes->data() + m->offset, n);
    m->offset += n;
    return tsize_t(n);
}
tsize_t MemoryWrite(thandle_t, tdata_t, tsize_t) {
    return 0;
}
toff_t MemorySeek(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<Memory*>(h);
    const toff_t base = whence == SEEK_CUR ? m->offset : whence == SEEK_END ? m->bytes->size() : 0;
    m->offset = base + offset;
    return m->offset;
}
int MemoryClose(thandle_t) {
    return 0;
}
toff_t MemorySize(thandle_t h) {
    return static_cast<Memory*>(h)->bytes->size();
}

struct Opened {
    Memory memory;
    Tiff tiff;
    int width = 0, height = 0, samples = 0;
};

// Opens the first directory and checks that it is a kind read here; warnings and errors stay
// quiet (libtiff prints them by default).
std::unique_ptr<Opened> Begin(const EncodedInput& input, std::string& error) {
    // Set once: the handlers are the library's globals, and pictures are decoded on several
    // threads at once.
    static const bool quiet = [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        return true;
    }();
    (void)quiet;
    auto o = std::make_unique<Opened>();
    if (input.bytes) {
        o->memory.bytes = input.bytes;
        o->tiff.reset(TIFFClientOpen("memory", "rm", &o->memory, MemoryRead, MemoryWrite,
                                     MemorySeek, MemoryClose, MemorySize, nullptr, nullptr));
    } else {
        o->tiff.reset(TIFFOpen(input.path.c_str(), "rm"));
    }
    if (!o->tiff) {
        error = "libtiff cannot open it";
        return nullptr;
    }
    TIFF* t = o->tiff.get();
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG;
    std::uint16_t orientation = ORIENTATION_TOPLEFT, format = SAMPLEFORMAT_UINT;
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = 0xFFFF;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK && samples == 1 && extraCount == 0;
    const bool rgb = photometric == PHOTOMETRIC_RGB && samples == 3 && extraCount == 0;
    if (!(grey || rgb) || bits != 8 || planar != PLANARCONFIG_CONTIG || TIFFIsTiled(t) ||
        orientation != ORIENTATION_TOPLEFT || format != SAMPLEFORMAT_UINT) {
        error = "a kind of TIFF left to the other road";
        return nullptr;
    }
    if (w == 0 || h == 0 || w > kMaxStreamedWidth || h > 0x7fffffffu) {
        error = "no pixels, or too wide";
        return nullptr;
    }
    o->width = int(w);
    o->height = int(h);
    o->samples = samples;
    return o;
}

class TiffRows final : public RgbaRows {
public:
    explicit TiffRows(std::unique_ptr<Opened> tiff)
        : m_tiff(std::move(tiff)), m_line(std::size_t(TIFFScanlineSize64(m_tiff->tiff.get()))) {}
    Size Dimensions() const override { return {m_tiff->width, m_tiff->height}; }
    const std::uint8_t* Row(int y, std::uint8_t* scratch) override {
        if (m_line.size() < std::size_t(m_tiff->width) * std::size_t(m_tiff->samples) ||
            TIFFReadScanline(m_tiff->tiff.get(), m_line.data(), std::uint32_t(y), 0) < 0)
            throw DecodeError("the data is broken");
        const std::uint8_t* in = m_line.data();
        std::uint8_t* out = scratch;
        for (int x = 0; x < m_tiff->width; ++x, out += kRgbaBytes) {
            if (m_tiff->samples == 1) {
                out[0] = out[1] = out[2] = *in++;
            } else {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                in += 3;
            }
            out[3] = 255;
        }
        return scratch;
    }

private:
    std::unique_ptr<Opened> m_tiff;
    std::vector<std::uint8_t> m_line;
};

class TiffSource final : public PictureSource {
public:
    TiffSource(EncodedInput input, Size size) : m_input(std::move(input)), m_size(size) {}
    Size OriginalSize() const override { return m_size; }
    std::unique_ptr<RgbaRows> Rows(Size) const override {
        std::string error;
        std::unique_ptr<Opened> tiff = Begin(m_input, error);
        if (!tiff) throw DecodeError(error);
        return std::make_unique<TiffRows>(std::move(tiff));
    }

private:
    EncodedInput m_input;
    Size m_size;
};

}  // namespace

DirectDecode OpenTiff(const EncodedInput& input, const DirectOptions&, const SizeCheck& check) {
    DirectDecode result;
    std::unique_ptr<Opened> tiff = Begin(input, result.error);
    if (!tiff) return result;
    const Size size{tiff->width, tiff->height};
    if (check && !check(size)) {
        result.stopped = true;
        return result;
    }
    result.source = std::make_shared<TiffSource>(input, size);
    return result;
}

}  // namespace pictoma::direct

namespace pictoma {

DirectImport ImportDirectTiff(const EncodedInput& input, const DirectOptions& options,
                              const ImportOptions& importOptions,
                              const std::function<bool(Size)>& check) {
    static constexpr direct::FormatEntry kTiff[] = {{"tiff", direct::OpenTiff}};
    return direct::ImportWith(kTiff, input, options, importOptions, check);
}

}  // namespace pictoma
