// PNG through libpng, a row at a time; an interlaced picture is decoded whole first (its passes
// fill the rows in turn), within kHeldDecodeLimitBytes. Rows come out as Qt's reader gives them:
// palette, low-depth grey and tRNS expanded, 16-bit samples reduced to 8 by rounding (x / 257 to
// the nearest), no gamma or colour profile applied (Qt applies none either).

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "DirectSources.h"

namespace pictoma::direct {

namespace {

struct Png {
    png_structp png = nullptr;
    png_infop info = nullptr;
    File file;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::size_t offset = 0;  // in `bytes`
    std::string message;

    ~Png() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

[[noreturn]] void Error(png_structp png, png_const_charp message) {
    auto* self = static_cast<Png*>(png_get_error_ptr(png));
    self->message = message;
    png_longjmp(png, 1);
}

void Warning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, png_size_t size) {
    auto* self = static_cast<Png*>(png_get_io_ptr(png));
    if (self->bytes->size() - self->offset < size) png_error(png, "the data ends early");
    std::memcpy(out, self->bytes->data() + self->offset, size);
    self->offset += size;
}

// Reads the header and sets the transforms; false with png.message set when it cannot.
bool ReadHeader(Png& png, int& passes) {
    png.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &png, Error, Warning);
    if (!png.png) return false;
    png.info = png_create_info_struct(png.png);
    if (!png.info) return false;
    if (setjmp(png_jmpbuf(png.png))) return false;
    if (png.bytes)
        png_set_read_fn(png.png, &png, ReadBytes);
    else
        png_init_io(png.png, png.file.get());
    // Pictures as large as the format allows are streamed; their rows are checked as they come.
    png_set_user_limits(png.png, 0x7fffffff, 0x7fffffff);
    png_read_info(png.png, png.info);
    const int type = png_get_color_type(png.png, png.info);
    png_set_expand(png.png);
    if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png.png);
    const bool alpha =
        (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png.png, png.info, PNG_INFO_tRNS);
    if (!alpha) png_set_add_alpha(png.png, 0xFFFF, PNG_FILLER_AFTER);
    passes = png_set_interlace_handling(png.png);
    png_read_update_info(png.png, png.info);
    return true;
}

bool ReadRow(Png& png, std::uint8_t* row) {
    if (setjmp(png_jmpbuf(png.png))) return false;
    png_read_row(png.png, row, nullptr);
    return true;
}

// 16-bit big-endian RGBA to 8 bits, each sample x / 257 rounded to the nearest (never a half).
void Reduce16(const std::uint8_t* in, int width, std::uint8_t* out) {
    for (int i = 0; i < width * kRgbaBytes; ++i, in += 2) {
        const unsigned x = unsigned(in[0]) << 8 | in[1];
        out[i] = std::uint8_t((x * 255 + 32767) / 65535);
    }
}

std::unique_ptr<Png> Begin(const EncodedInput& input, int& passes, std::string& error) {
    auto png = std::make_unique<Png>();
    png->bytes = input.bytes;
    if (!png->bytes) {
        png->file = OpenFile(input);
        if (!png->file) {
            error = std::strerror(errno);
            return nullptr;
        }
    }
    if (!ReadHeader(*png, passes)) {
        error = png->message.empty() ? "out of memory" : png->message;
        return nullptr;
    }
    return png;
}

class PngRows final : public RgbaRows {
public:
    PngRows(std::unique_ptr<Png> png, int passes) : m_png(std::move(png)) {
        m_width = int(png_get_image_width(m_png->png, m_png->info));
        m_height = int(png_get_image_height(m_png->png, m_png->info));
        m_wide = png_get_bit_depth(m_png->png, m_png->info) == 16;
        const std::size_t rowBytes = png_get_rowbytes(m_png->png, m_png->info);
        if (passes > 1) {
            // Every pass writes into every row: the picture is held, as the library gives it.
            if (!MayHold(m_width, m_height, m_wide ? 2 * kRgbaBytes : kRgbaBytes))
                throw DecodeError("too large to be held for its interlace");
            m_held.resize(rowBytes * std::size_t(m_height));
            for (int pass = 0; pass < passes; ++pass)
                for (int y = 0; y < m_height; ++y)
                    if (!ReadRow(*m_png, m_held.data() + rowBytes * std::size_t(y)))
                        throw DecodeError(m_png->message);
            m_rowBytes = rowBytes;
        } else if (m_wide) {
            m_wideRow.resize(rowBytes);
        }
    }
    Size Dimensions() const override { return {m_width, m_height}; }
    const std::uint8_t* Row(int y, std::uint8_t* scratch) override {
        const std::uint8_t* row;
        if (!m_held.empty()) {
            row = m_held.data() + m_rowBytes * std::size_t(y);
        } else {
            std::uint8_t* into = m_wide ? m_wideRow.data() : scratch;
            if (!ReadRow(*m_png, into)) throw DecodeError(m_png->message);
            row = into;
        }
        if (!m_wide) return row;
        Reduce16(row, m_width, scratch);
        return scratch;
    }

private:
    std::unique_ptr<Png> m_png;
    int m_width = 0, m_height = 0;
    bool m_wide = false;  // 16 bits a sample
    std::vector<std::uint8_t> m_wideRow;
    std::vector<std::uint8_t> m_held;  // an interlaced picture
    std::size_t m_rowBytes = 0;
};

class PngSource final : public PictureSource {
public:
    PngSource(EncodedInput input, Size size) : m_input(std::move(input)), m_size(size) {}
    Size OriginalSize() const override { return m_size; }
    std::unique_ptr<RgbaRows> Rows(Size) const override {
        int passes = 1;
        std::string error;
        std::unique_ptr<Png> png = Begin(m_input, passes, error);
        if (!png) throw DecodeError(error);
        return std::make_unique<PngRows>(std::move(png), passes);
    }

private:
    EncodedInput m_input;
    Size m_size;
};

}  // namespace

DirectDecode OpenPng(const EncodedInput& input, const DirectOptions&, const SizeCheck& check) {
    DirectDecode result;
    int passes = 1;
    std::unique_ptr<Png> png = Begin(input, passes, result.error);
    if (!png) return result;
    const Size size{int(png_get_image_width(png->png, png->info)),
                    int(png_get_image_height(png->png, png->info))};
    if (size.width > kMaxStreamedWidth) {
        result.error = "too wide to be streamed";
        return result;
    }
    if (check && !check(size)) {
        result.stopped = true;
        return result;
    }
    result.source = std::make_shared<PngSource>(input, size);
    return result;
}

}  // namespace pictoma::direct
