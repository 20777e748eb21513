// JPEG through libjpeg-turbo: baseline pictures are decoded a row at a time (progressive ones are
// buffered by the library itself, within kHeldDecodeLimitBytes), optionally at 1/2, 1/4 or 1/8 of
// their size in the DCT domain (ReducedScale). Rows come out as Qt's reader gives them: colour as
// the library converts YCbCr, grey as grey, CMYK (and YCCK) as Adobe's inverted CMYK,
// c k / 255 per channel; no colour profile is applied (Qt applies none either).

// jpeglib.h needs size_t and FILE declared before it.
#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "DirectSources.h"

namespace pictoma::direct {

namespace {

constexpr int kExifMarker = JPEG_APP0 + 1;

struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// A source that reads the file in large blocks. The library's own file source reads 4 KiB at a
// time, and its fast Huffman decoder runs only while a whole MCU's worst case (a few KiB) is in
// the buffer, so most of a picture went through the slow one.
struct FileSource {
    static constexpr std::size_t kBufferBytes = 256 * 1024;

    jpeg_source_mgr manager{};
    std::FILE* file = nullptr;
    std::unique_ptr<JOCTET[]> buffer;

    static void Init(j_decompress_ptr) {}

    static boolean Fill(j_decompress_ptr info) {
        auto* self = reinterpret_cast<FileSource*>(info->src);
        const std::size_t got = std::fread(self->buffer.get(), 1, kBufferBytes, self->file);
        if (got == 0) {
            // Past the end: an end-of-image marker, after the warning that the data ended early
            // (an error here).
            WARNMS(info, JWRN_JPEG_EOF);
            self->buffer[0] = 0xFF;
            self->buffer[1] = JPEG_EOI;
            self->manager.bytes_in_buffer = 2;
        } else {
            self->manager.bytes_in_buffer = got;
        }
        self->manager.next_input_byte = self->buffer.get();
        return TRUE;
    }

    static void Skip(j_decompress_ptr info, long count) {
        auto* self = reinterpret_cast<FileSource*>(info->src);
        while (count > long(self->manager.bytes_in_buffer)) {
            count -= long(self->manager.bytes_in_buffer);
            Fill(info);
        }
        if (count > 0) {
            self->manager.next_input_byte += count;
            self->manager.bytes_in_buffer -= std::size_t(count);
        }
    }

    static void Term(j_decompress_ptr) {}

    void Attach(jpeg_decompress_struct& info, std::FILE* from) {
        file = from;
        buffer = std::make_unique<JOCTET[]>(kBufferBytes);
        manager.init_source = Init;
        manager.fill_input_buffer = Fill;
        manager.skip_input_data = Skip;
        manager.resync_to_restart = jpeg_resync_to_restart;
        manager.term_source = Term;
        info.src = &manager;
    }
};

// Every libjpeg call of one decode: errors jump back to the setjmp of the function that called
// it, whose locals are all trivially destructible.
struct Jpeg {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    File file;
    FileSource source;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    bool created = false;

    ~Jpeg() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings are not printed. Data that ends early (the file, or a scan at a marker) is an error
// here: the library would make up the missing rows, and a few bytes that declare a huge picture
// would cost seconds of that; such a file goes the other road, which reads what it can.
void EmitMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    if (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER)
        ErrorExit(info);
    ++info->err->num_warnings;
}

void NoOutput(j_common_ptr) {}

// Creates the decompressor on the input and reads the header, keeping the EXIF block. False, with
// the library's message in jpeg.errors.message, when it cannot.
bool ReadHeader(Jpeg& jpeg) {
    jpeg.info.err = jpeg_std_error(&jpeg.errors.mgr);
    jpeg.errors.mgr.error_exit = ErrorExit;
    jpeg.errors.mgr.emit_message = EmitMessage;
    jpeg.errors.mgr.output_message = NoOutput;
    if (setjmp(jpeg.errors.jump)) return false;
    jpeg_create_decompress(&jpeg.info);
    jpeg.created = true;
    // What the library may allocate for itself (a progressive picture's coefficients).
    jpeg.info.mem->max_memory_to_use = long(kHeldDecodeLimitBytes);
    if (jpeg.bytes)
        jpeg_mem_src(&jpeg.info, jpeg.bytes->data(),
                     static_cast<unsigned long>(jpeg.bytes->size()));
    else
        jpeg.source.Attach(jpeg.info, jpeg.file.get());
    jpeg_save_markers(&jpeg.info, kExifMarker, 0xFFFF);
    jpeg_read_header(&jpeg.info, TRUE);
    return true;
}

int OrientationOf(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker == kExifMarker && m->data_length >= 6 &&
            std::memcmp(m->data, "Exif\0\0", 6) == 0)
            return ExifOrientation(m->data + 6, m->data_length - 6);
    }
    return 1;
}

bool IsCmyk(const jpeg_decompress_struct& info) {
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// Starts the decode at 1/scale of the size.
bool Start(Jpeg& jpeg, int scale) {
    if (setjmp(jpeg.errors.jump)) return false;
    jpeg.info.out_color_space = IsCmyk(jpeg.info) ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg.info.scale_num = 1;
    jpeg.info.scale_denom = unsigned(scale);
    jpeg.info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&jpeg.info);
    return true;
}

bool ReadRow(Jpeg& jpeg, std::uint8_t* row) {
    if (setjmp(jpeg.errors.jump)) return false;
    JSAMPROW rows[1] = {row};
    while (jpeg_read_scanlines(&jpeg.info, rows, 1) != 1) {
    }
    return true;
}

// Adobe's inverted CMYK, as Qt's reader turns it into RGB: each of c, m, y times k over 255.
void CmykToRgba(std::uint8_t* row, int width) {
    for (int x = 0; x < width; ++x, row += kRgbaBytes) {
        const unsigned k = row[3];
        row[0] = std::uint8_t(k * row[0] / 255);
        row[1] = std::uint8_t(k * row[1] / 255);
        row[2] = std::uint8_t(k * row[2] / 255);
        row[3] = 255;
    }
}

std::unique_ptr<Jpeg> Begin(const EncodedInput& input, std::string& error) {
    auto jpeg = std::make_unique<Jpeg>();
    jpeg->bytes = input.bytes;
    if (!jpeg->bytes) {
        jpeg->file = OpenFile(input);
        if (!jpeg->file) {
            error = std::strerror(errno);
            return nullptr;
        }
    }
    if (!ReadHeader(*jpeg)) {
        error = jpeg->errors.message;
        return nullptr;
    }
    return jpeg;
}

// The rows of a started decode, one at a time.
class JpegRows final : public RgbaRows {
public:
    explicit JpegRows(std::unique_ptr<Jpeg> jpeg) : m_jpeg(std::move(jpeg)) {}
    Size Dimensions() const override {
        return {int(m_jpeg->info.output_width), int(m_jpeg->info.output_height)};
    }
    const std::uint8_t* Row(int, std::uint8_t* scratch) override {
        if (!ReadRow(*m_jpeg, scratch)) throw DecodeError(m_jpeg->errors.message);
        if (m_jpeg->info.out_color_space == JCS_CMYK)
            CmykToRgba(scratch, int(m_jpeg->info.output_width));
        return scratch;
    }

private:
    std::unique_ptr<Jpeg> m_jpeg;
};

class JpegSource final : public PictureSource {
public:
    JpegSource(EncodedInput input, Size stored, int orientation, bool exact)
        : m_input(std::move(input)), m_stored(stored), m_orientation(orientation), m_exact(exact) {}

    Size OriginalSize() const override { return Oriented(m_stored, m_orientation); }

    std::unique_ptr<RgbaRows> Rows(Size target) const override {
        const int scale = m_exact ? 1 : ReducedScale(m_stored, Oriented(target, m_orientation));
        std::string error;
        std::unique_ptr<Jpeg> jpeg = Begin(m_input, error);
        if (!jpeg) throw DecodeError(error);
        if (!Start(*jpeg, scale)) throw DecodeError(jpeg->errors.message);
        auto rows = std::make_unique<JpegRows>(std::move(jpeg));
        if (m_orientation == 1) return rows;
        // A picture to be turned is decoded whole first (at its reduced size when it has one).
        const Size size = rows->Dimensions();
        if (!MayHold(size.width, size.height, kRgbaBytes))
            throw DecodeError("too large to be turned");
        auto image = std::make_shared<RgbaImage>(size.width, size.height);
        for (int y = 0; y < size.height; ++y)
            rows->Row(y, image->Row(y));
        *image = Orient(*image, m_orientation);
        return std::make_unique<HeldRows>(std::move(image));
    }

private:
    // Rows of an image the rows own.
    class HeldRows final : public RgbaRows {
    public:
        explicit HeldRows(std::shared_ptr<RgbaImage> image) : m_image(std::move(image)) {}
        Size Dimensions() const override { return {m_image->width, m_image->height}; }
        const std::uint8_t* Row(int y, std::uint8_t*) override { return m_image->Row(y); }

    private:
        std::shared_ptr<RgbaImage> m_image;
    };

    EncodedInput m_input;
    Size m_stored;  // as stored, before turning
    int m_orientation;
    bool m_exact;
};

}  // namespace

DirectDecode OpenJpeg(const EncodedInput& input, const DirectOptions& options,
                      const SizeCheck& check) {
    DirectDecode result;
    std::unique_ptr<Jpeg> jpeg = Begin(input, result.error);
    if (!jpeg) return result;
    const Size stored{int(jpeg->info.image_width), int(jpeg->info.image_height)};
    const int orientation = OrientationOf(jpeg->info);
    if (stored.width <= 0 || stored.height <= 0 || stored.width > kMaxStreamedWidth) {
        result.error = "no pixels";
        return result;
    }
    if (check && !check(Oriented(stored, orientation))) {
        result.stopped = true;
        return result;
    }
    result.source = std::make_shared<JpegSource>(input, stored, orientation, options.exactDecode);
    return result;
}

}  // namespace pictoma::direct
