// The direct decoders against the Qt road: every row equal on pictures made here with the
// formats' own encoders (each variant Qt and the libraries could read differently), the reduced
// JPEG decode close to the full one, and broken or hostile files refused without a large
// allocation.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QMimeData>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <random>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include "Decoders.h"
#include "ImportOpen.h"
#include "ImportQt.h"
#include "ImportSession.h"

namespace pictoma {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A sample 0..255 of a textured picture: gradients across and down, rings, and seeded noise.
struct Texture {
    std::mt19937 rng{27};
    int Sample(int x, int y, int w, int h, int channel) {
        const int dx = x - w / 2, dy = y - h / 2;
        const int rings = (dx * dx + dy * dy) / std::max(1, (w + h) / 8) % 64;
        const int v = channel == 0   ? 255 * x / std::max(1, w - 1)
                      : channel == 1 ? 255 * y / std::max(1, h - 1)
                      : channel == 2 ? 4 * rings
                                     : (x * 7 + y * 3) % 256;
        return std::clamp(v + int(rng() % 41) - 20, 0, 255);
    }
};

// A PNG written by libpng: colour `type`, `depth` bits a sample, samples from the texture (alpha
// as the fourth channel), a palette of up to 16 entries for palette pictures and a tRNS chunk when
// `trns` (a palette's first 4 entries translucent, or one grey or RGB colour transparent).
Bytes EncodePng(int w, int h, int type, int depth, bool interlace, bool trns) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, type,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int colours = std::min(16, 1 << depth);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16];
        png_byte alpha[4];
        for (int i = 0; i < colours; ++i)
            palette[i] = {png_byte(i * 17), png_byte(255 - i * 13), png_byte(i * 5)};
        for (int i = 0; i < 4; ++i)
            alpha[i] = png_byte(i * 60);
        png_set_PLTE(png, info, palette, colours);
        if (trns) png_set_tRNS(png, info, alpha, std::min(4, colours), nullptr);
    } else if (trns) {
        png_color_16 key{};
        key.gray = key.red = key.green = key.blue = 0;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    Texture texture;
    std::vector<Bytes> rows(std::size_t(h), Bytes(rowBytes, 0));
    const int maxSample = (1 << depth) - 1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                int v =
                    texture.Sample(x, y, w, h, type == PNG_COLOR_TYPE_GRAY_ALPHA && c == 1 ? 3 : c);
                if (type == PNG_COLOR_TYPE_PALETTE)
                    v = v % colours;
                else if (depth == 16)
                    v = v * 257 - (v > 0 ? int(texture.rng() % 200) : 0);
                else
                    v = v * maxSample / 255;
                const std::size_t sample = std::size_t(x) * channels + c;
                Bytes& row = rows[std::size_t(y)];
                if (depth == 16) {
                    row[2 * sample] = std::uint8_t(v >> 8);
                    row[2 * sample + 1] = std::uint8_t(v);
                } else if (depth == 8) {
                    row[sample] = std::uint8_t(v);
                } else {
                    const std::size_t bit = sample * std::size_t(depth);
                    row[bit / 8] |= std::uint8_t(v << (8 - depth - int(bit % 8)));
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (Bytes& r : rows)
        pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG written by libjpeg from the texture: `components` 1 (grey), 3 (YCbCr) or 4 (Adobe CMYK).
Bytes EncodeJpeg(int w, int h, int components, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &data, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    Texture texture;
    Bytes row(std::size_t(w) * components);
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c)
                row[std::size_t(x) * components + c] = std::uint8_t(texture.Sample(x, y, w, h, c));
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(data, data + size);
    std::free(data);
    return out;
}

// The JPEG with an EXIF block giving `orientation` right after its start marker.
Bytes WithOrientation(const Bytes& jpeg, int orientation) {
    const Bytes exif = {0xFF, 0xE1,
                        0,    34,
                        'E',  'x',
                        'i',  'f',
                        0,    0,  // APP1, 34 bytes
                        'M',  'M',
                        0,    42,
                        0,    0,
                        0,    8,  // big-endian TIFF, IFD at 8
                        0,    1,  // one entry
                        0x01, 0x12,
                        0,    3,
                        0,    0,
                        0,    1,  // orientation, SHORT, 1
                        0,    std::uint8_t(orientation),
                        0,    0,  // its value
                        0,    0,
                        0,    0};  // no next IFD
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// The texture as RGBA rows; alpha from the fourth channel when `alpha`, else opaque.
Bytes TextureRgba(int w, int h, bool alpha) {
    Texture texture;
    Bytes out(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                out[(std::size_t(y) * w + x) * 4 + c] =
                    c == 3 && !alpha ? 255 : std::uint8_t(texture.Sample(x, y, w, h, c));
    return out;
}

// A GIF written by giflib: `frames` frames of 64 colours from the texture, the last colour
// transparent when `transparent`, the first frame interlaced when `interlace`.
Bytes EncodeGif(int w, int h, int frames, bool interlace, bool transparent) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int n) {
            auto* o = static_cast<Bytes*>(g->UserData);
            o->insert(o->end(), data, data + n);
            return n;
        },
        &error);
    GifColorType colours[64];
    for (int i = 0; i < 64; ++i)
        colours[i] = {GifByteType(i * 4), GifByteType(255 - i * 3), GifByteType((i * 37) % 256)};
    ColorMapObject* map = GifMakeMapObject(64, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, w, h, 6, 0, map);
    Texture texture;
    for (int f = 0; f < frames; ++f) {
        GraphicsControlBlock gcb{};
        gcb.DelayTime = 10;
        gcb.TransparentColor = transparent ? 63 : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        const std::size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
        const bool inter = interlace && f == 0;
        EGifPutImageDesc(gif, 0, 0, w, h, inter, nullptr);
        std::vector<Bytes> rows(std::size_t(h), Bytes(std::size_t(w), 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rows[std::size_t(y)][std::size_t(x)] =
                    GifPixelType((texture.Sample(x, y, w, h, f % 3) / 4 + f * 9) % 64);
        if (inter) {
            for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = first; y < h; y += step)
                    EGifPutLine(gif, rows[std::size_t(y)].data(), w);
        } else {
            for (Bytes& row : rows)
                EGifPutLine(gif, row.data(), w);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

Bytes EncodeWebp(int w, int h, bool lossless) {
    const Bytes rgba = TextureRgba(w, h, true);
    std::uint8_t* data = nullptr;
    const std::size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &data)
                                      : WebPEncodeRGBA(rgba.data(), w, h, w * 4, 80, &data);
    Bytes out(data, data + size);
    WebPFree(data);
    return out;
}

// A TIFF written by libtiff in strips of 7 rows: `samples` 1 (grey), 3 (RGB) or 4 (RGB and
// unassociated alpha), LZW-compressed when `lzw`.
Bytes EncodeTiff(int w, int h, int samples, bool lzw) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("t.tif").toStdString();
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 7);
    TIFFSetField(t, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
    if (samples == 4) {
        const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    const Bytes rgba = TextureRgba(w, h, true);
    Bytes row(std::size_t(w) * samples);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < samples; ++c)
                row[std::size_t(x) * samples + c] = rgba[(std::size_t(y) * w + x) * 4 + c];
        TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0);
    }
    TIFFClose(t);
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

QByteArray Q(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// Every row of `source` at `target`, and their size.
struct AllRows {
    Size size;
    Bytes pixels;
};
AllRows Read(const PictureSource& source, Size target) {
    const auto rows = source.Rows(target);
    AllRows all{rows->Dimensions(), {}};
    Bytes scratch(std::size_t(all.size.width) * kRgbaBytes);
    for (int y = 0; y < all.size.height; ++y) {
        const std::uint8_t* row = rows->Row(y, scratch.data());
        all.pixels.insert(all.pixels.end(), row, row + scratch.size());
    }
    return all;
}

std::shared_ptr<const PictureSource> Direct(const Bytes& bytes, bool exact = false) {
    const DirectDecode d =
        OpenDirect({{}, std::make_shared<const Bytes>(bytes)}, DirectOptions{exact});
    EXPECT_TRUE(d.source) << d.error;
    return d.source;
}

// The direct decoder's rows, from bytes and from a file, equal Qt's, byte for byte.
void ExpectSameAsQt(const Bytes& bytes, const char* name) {
    SCOPED_TRACE(name);
    std::string error;
    const auto qt = ImportSource::FromBytes(Q(bytes), name, error);
    ASSERT_TRUE(qt) << error;
    const auto direct = Direct(bytes);
    ASSERT_TRUE(direct);
    ASSERT_EQ(direct->OriginalSize(), qt->OriginalSize());
    const AllRows want = Read(*qt, qt->OriginalSize());
    const AllRows got = Read(*direct, direct->OriginalSize());
    ASSERT_EQ(got.size, want.size);
    for (std::size_t i = 0; i < want.pixels.size(); ++i)
        ASSERT_EQ(int(got.pixels[i]), int(want.pixels[i]))
            << "pixel " << i / 4 % std::size_t(want.size.width) << ","
            << i / 4 / std::size_t(want.size.width) << " channel " << i % 4;

    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Q(bytes));
    file.close();
    // Exact: a large JPEG fitted to the screen would otherwise be decoded at a reduced size.
    const DirectDecode fromFile = OpenDirect({path.toStdString(), nullptr}, DirectOptions{true});
    ASSERT_TRUE(fromFile.source) << fromFile.error;
    EXPECT_EQ(Read(*fromFile.source, fromFile.source->OriginalSize()).pixels, want.pixels);
    // And so does the picture every option makes of them, scaled.
    ImportOptions o;
    o.size = SizeMode::Fit;
    o.dither = Dither::FloydSteinberg;
    EXPECT_EQ(ImportPicture(*fromFile.source, o), ImportPicture(*qt, o));
}

TEST(DirectDecode, PngOfEveryKindGivesQtsPixels) {
    struct Case {
        const char* name;
        int type, depth;
        bool interlace, trns;
    };
    const Case cases[] = {
        {"grey1.png", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey2.png", PNG_COLOR_TYPE_GRAY, 2, false, false},
        {"grey4-trns.png", PNG_COLOR_TYPE_GRAY, 4, false, true},
        {"grey8.png", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey8-trns.png", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey16.png", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"grey-alpha8.png", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey-alpha16.png", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
        {"palette4.png", PNG_COLOR_TYPE_PALETTE, 4, false, false},
        {"palette8-trns.png", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"rgb8.png", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"rgb8-trns.png", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"rgb16.png", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"rgba8.png", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"rgba16.png", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"rgba8-interlaced.png", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"palette2-interlaced.png", PNG_COLOR_TYPE_PALETTE, 2, true, false},
        {"rgb16-interlaced.png", PNG_COLOR_TYPE_RGB, 16, true, false},
    };
    for (const Case& c : cases)
        ExpectSameAsQt(EncodePng(203, 77, c.type, c.depth, c.interlace, c.trns), c.name);
}

TEST(DirectDecode, JpegAtFullSizeGivesQtsPixels) {
    ExpectSameAsQt(EncodeJpeg(211, 93, 3, false), "colour.jpg");
    ExpectSameAsQt(EncodeJpeg(211, 93, 1, false), "grey.jpg");
    ExpectSameAsQt(EncodeJpeg(211, 93, 4, false), "cmyk.jpg");
    ExpectSameAsQt(EncodeJpeg(211, 93, 3, true), "progressive.jpg");
    // Files that take several reads of the decoder's buffer.
    for (const bool progressive : {false, true}) {
        const Bytes large = EncodeJpeg(1500, 1100, 3, progressive);
        ASSERT_GT(large.size(), 2u * 256 * 1024);
        ExpectSameAsQt(large, progressive ? "large-progressive.jpg" : "large.jpg");
    }
}

TEST(DirectDecode, GifWebpAndTiffGiveQtsPixels) {
    ExpectSameAsQt(EncodeGif(97, 41, 1, false, false), "still.gif");
    ExpectSameAsQt(EncodeGif(97, 41, 3, false, true), "animated-transparent.gif");
    ExpectSameAsQt(EncodeGif(97, 41, 2, true, false), "interlaced.gif");
    ExpectSameAsQt(EncodeWebp(97, 41, false), "lossy.webp");
    ExpectSameAsQt(EncodeWebp(97, 41, true), "lossless.webp");
    ExpectSameAsQt(EncodeTiff(97, 41, 1, false), "grey-strips.tif");
    ExpectSameAsQt(EncodeTiff(97, 41, 3, true), "rgb-lzw-strips.tif");
    // An RGBA TIFF goes the Qt road (the direct decoder leaves it).
    EXPECT_FALSE(
        OpenDirect({{}, std::make_shared<const Bytes>(EncodeTiff(9, 4, 4, false))}, {}).source);
}

TEST(DirectDecode, JpegIsTurnedAsItsCameraMeant) {
    const Bytes jpeg = EncodeJpeg(61, 27, 3, false);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string name = "turned" + std::to_string(orientation) + ".jpg";
        ExpectSameAsQt(WithOrientation(jpeg, orientation), name.c_str());
    }
}

TEST(DirectDecode, ReducedJpegKeepsTheShareOfBlackAndIsDeterministic) {
    for (const auto& [w, h] : {std::pair{1600, 1200}, {1203, 2401}, {3000, 700}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Bytes jpeg = EncodeJpeg(w, h, 3, false);
        const auto reduced = Direct(jpeg);
        const auto exact = Direct(jpeg, true);
        for (Dither d : {Dither::None, Dither::FloydSteinberg, Dither::Bayer}) {
            ImportOptions o;
            o.size = SizeMode::Fit;
            o.dither = d;
            const Size target = TargetSize({w, h}, o);
            // The reduced rows are at least twice the target, at most 1/8 of the picture.
            const Size rows = reduced->Rows(target)->Dimensions();
            EXPECT_GE(rows.width, 2 * target.width);
            EXPECT_GE(rows.height, 2 * target.height);
            EXPECT_LT(rows.width, w);
            const Picture fast = ImportPicture(*reduced, o);
            const Picture full = ImportPicture(*exact, o);
            EXPECT_EQ(fast, ImportPicture(*reduced, o));
            const auto black = [](const Picture& p) {
                int n = 0;
                for (int y = 0; y < p.height; ++y)
                    for (int x = 0; x < p.width; ++x)
                        n += p.Black(x, y);
                return n;
            };
            const double pixels = double(full.width) * full.height;
            EXPECT_LE(std::abs(black(fast) - black(full)) / pixels, 0.01)
                << black(fast) << " vs " << black(full);
        }
    }
}

TEST(DirectDecode, BrokenAndHostileFilesAreRefusedWithoutAHugeAllocation) {
    // Cut short after the header, in memory and in a file: the decoder says why once the rows
    // run out.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut"));
    for (const Bytes& whole :
         {EncodePng(300, 200, PNG_COLOR_TYPE_RGB, 8, false, false), EncodeJpeg(300, 200, 3, false),
          EncodeJpeg(1500, 1100, 3, false), EncodeJpeg(1500, 1100, 3, true)}) {
        const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));
        const auto source = Direct(cut);
        ASSERT_TRUE(source);
        EXPECT_THROW(Read(*source, source->OriginalSize()), DecodeError);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Q(cut));
        file.close();
        const DirectDecode fromFile = OpenDirect({path.toStdString(), nullptr}, {});
        ASSERT_TRUE(fromFile.source) << fromFile.error;
        EXPECT_THROW(Read(*fromFile.source, fromFile.source->OriginalSize()), DecodeError);
    }
    // 65535 x 65535 (65500 for JPEG) declared in a few bytes: refused as soon as the data ends
    // (a progressive JPEG's coefficients would pass the limit of what may be held).
    Bytes png = EncodePng(1, 1, PNG_COLOR_TYPE_RGB, 8, false, false);
    for (int k = 16; k < 24; ++k)
        png[std::size_t(k)] = k % 4 < 2 ? 0 : 0xFF;
    const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);
    for (int k = 0; k < 4; ++k)
        png[std::size_t(29 + k)] = std::uint8_t(crc >> (24 - 8 * k));
    Bytes jpeg = EncodeJpeg(8, 8, 3, false);
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // the frame header: height, then width
            jpeg[i + 5] = jpeg[i + 7] = 0xFF;          // 65500, the largest the library takes
            jpeg[i + 6] = jpeg[i + 8] = 0xDC;
            break;
        }
    }
    Bytes progressive = EncodeJpeg(8, 8, 3, true);
    for (std::size_t i = 0; i + 8 < progressive.size(); ++i) {
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xC2) {
            progressive[i + 5] = progressive[i + 7] = 0xFF;
            progressive[i + 6] = progressive[i + 8] = 0xDC;
            break;
        }
    }
    for (const Bytes& hostile : {png, jpeg, progressive}) {
        const auto source = Direct(hostile, true);
        ASSERT_TRUE(source);
        EXPECT_GE(source->OriginalSize().width, 65500);
        ImportOptions o;
        o.size = SizeMode::Fit;
        EXPECT_THROW(ImportPicture(*source, o), DecodeError);
    }
}

// The editor's way in (Import, drop, Paste): the direct decoders for their formats, decoding a
// JPEG fitted to the screen at a reduced size; Qt's readers for other formats, for pictures past
// their decode limit, and for a picture whose data breaks off partway.
TEST(DirectDecode, TheEditorsWayInTakesTheDirectDecodersWithQtBehind) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const Bytes& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Q(bytes));
        return path;
    };
    ImportOptions fit;
    fit.size = SizeMode::Fit;
    fit.dither = Dither::FloydSteinberg;
    std::string error;

    const Bytes jpeg = EncodeJpeg(1200, 800, 3, false);
    const auto photo = OpenImportFile(write("photo.jpg", jpeg), error);
    ASSERT_TRUE(photo) << error;
    EXPECT_TRUE(photo->Fallback());  // a direct decoder's picture
    EXPECT_EQ(photo->Rows(TargetSize(photo->OriginalSize(), fit))->Dimensions(), (Size{300, 200}));
    ImportSession session(photo);
    EXPECT_EQ(session.Convert(fit), ImportPicture(*Direct(jpeg), fit));

    // Cut short: Qt's road, which refuses a PNG with its message and keeps what it decoded of a
    // JPEG, not an empty picture.
    const Bytes whole = EncodePng(300, 200, PNG_COLOR_TYPE_RGB, 8, false, false);
    const QString cutPng =
        write("cut.png", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)));
    EXPECT_FALSE(OpenImportFile(cutPng, error));
    EXPECT_NE(error.find("cut.png: cannot read this picture"), std::string::npos) << error;
    const QString cutJpeg =
        write("cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2)));
    const auto cut = OpenImportFile(cutJpeg, error);
    ASSERT_TRUE(cut) << error;
    EXPECT_FALSE(cut->Fallback());
    const auto qtCut = ImportSource::Open(cutJpeg, error);
    ASSERT_TRUE(qtCut) << error;
    EXPECT_EQ(ImportPicture(*cut, fit), ImportPicture(*qtCut, fit));

    // Other formats and pictures past the decode limit: Qt's road, with its message.
    const auto bmp = OpenImportFile(write("p.bmp", {}), error);
    EXPECT_FALSE(bmp);
    EXPECT_NE(error.find("p.bmp"), std::string::npos);
    Bytes huge = EncodePng(1, 1, PNG_COLOR_TYPE_RGB, 8, false, false);
    for (int k = 16; k < 24; ++k)
        huge[std::size_t(k)] = k % 4 < 2 ? 0 : 0xFF;
    const uLong crc = crc32(crc32(0, nullptr, 0), huge.data() + 12, 17);
    for (int k = 0; k < 4; ++k)
        huge[std::size_t(29 + k)] = std::uint8_t(crc >> (24 - 8 * k));
    error.clear();
    EXPECT_FALSE(OpenImportFile(write("huge.png", huge), error));
    EXPECT_NE(error.find("65535"), std::string::npos) << error;

    // The clipboard's encoded bytes when it offers a format read directly, else its image.
    QMimeData encoded;
    encoded.setData(QStringLiteral("image/png"), Q(whole));
    const auto pasted = ClipboardPicture(&encoded);
    ASSERT_TRUE(pasted);
    EXPECT_TRUE(pasted->Fallback());
    EXPECT_EQ(Read(*pasted, {300, 200}).pixels, Read(*Direct(whole), {300, 200}).pixels);
    QMimeData image;
    image.setImageData(QImage(5, 3, QImage::Format_RGB32));
    const auto fromImage = ClipboardPicture(&image);
    ASSERT_TRUE(fromImage);
    EXPECT_FALSE(fromImage->Fallback());
    EXPECT_EQ(fromImage->OriginalSize(), (Size{5, 3}));
    EXPECT_FALSE(ClipboardPicture(nullptr));
}

}  // namespace
}  // namespace pictoma
