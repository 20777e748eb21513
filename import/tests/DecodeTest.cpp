// Decoding without any application object, as the converter does; SVG last, with the decoder
// application made here on no display.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <future>
#include <optional>

#include "BmpQuirks.h"
#include "ImportQt.h"
#include "Pipeline.h"

namespace pictoma {
namespace {

QByteArray Write(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

void Put16(QByteArray& b, int v) {
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, quint32 v) {
    Put16(b, int(v & 0xFFFF));
    Put16(b, int(v >> 16));
}

// A bitmap from its info header fields, palette (B G R 0 quads) and pixel data.
QByteArray Bitmap(int infoSize, int w, int h, int bits, int compression,
                  const QByteArray& afterHeader, const QByteArray& data) {
    QByteArray info;
    Put32(info, quint32(infoSize));
    Put32(info, quint32(w));
    Put32(info, quint32(h));
    Put16(info, 1);
    Put16(info, bits);
    Put32(info, quint32(compression));
    Put32(info, quint32(data.size()));
    Put32(info, 0);
    Put32(info, 0);
    Put32(info, bits <= 8 ? quint32(afterHeader.size() / 4) : 0);
    Put32(info, 0);
    info += afterHeader;
    info.resize(infoSize + (bits <= 8 ? afterHeader.size() : 0), '\0');
    QByteArray file("BM");
    Put32(file, quint32(14 + info.size() + data.size()));
    Put32(file, 0);
    Put32(file, quint32(14 + info.size()));
    return file + info + data;
}

const QRgb kPalette[4] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};

// Six by two, palette indices 2 2 2 2 2 2 / 1 1 1 2 3 0, as run-length compressed 8-bit data.
QByteArray Rle8Bitmap(QImage& expect) {
    QByteArray palette;
    for (QRgb c : kPalette)
        palette.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    const QByteArray data = QByteArray::fromHex(
        "0301"          // bottom row: three of colour 1
        "000302030000"  // then three literal pixels 2 3 0, padded to a word
        "0000"          // end of line
        "0602"
        "0000"    // top row: six of colour 2
        "0001");  // end of bitmap
    expect = QImage(6, 2, QImage::Format_ARGB32);
    const int top[6] = {2, 2, 2, 2, 2, 2}, bottom[6] = {1, 1, 1, 2, 3, 0};
    for (int x = 0; x < 6; ++x) {
        expect.setPixel(x, 0, kPalette[top[x]]);
        expect.setPixel(x, 1, kPalette[bottom[x]]);
    }
    return Bitmap(40, 6, 2, 8, 1, palette, data);
}

// Three by two, 32 bits with bit-field masks in R G B A byte order (not the usual B G R A), and
// alpha, in a version-4 header.
QByteArray BitFieldBitmap(QImage& expect) {
    QByteArray masks;
    Put32(masks, 0x000000FF);
    Put32(masks, 0x0000FF00);
    Put32(masks, 0x00FF0000);
    Put32(masks, 0xFF000000);
    const QRgb px[2][3] = {{qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 128), qRgba(10, 20, 30, 0)},
                           {qRgba(0, 0, 255, 255), qRgba(200, 100, 50, 255), qRgba(1, 2, 3, 64)}};
    QByteArray data;
    expect = QImage(3, 2, QImage::Format_ARGB32);
    for (int y = 1; y >= 0; --y)
        for (int x = 0; x < 3; ++x) {
            const QRgb c = px[y][x];
            data.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
            data.append(char(qAlpha(c)));
            expect.setPixel(x, y, c);
        }
    return Bitmap(108, 3, 2, 32, 3, masks, data);
}

// LZW data of a four-colour GIF frame: a Clear code before every two pixels keeps all codes
// three bits wide, which every decoder reads.
QByteArray GifFrameData(const std::vector<int>& indices) {
    QByteArray packed;
    quint32 acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= quint32(code) << bits;
        bits += 3;
        while (bits >= 8) {
            packed.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0) put(4);
        put(indices[i]);
    }
    put(5);
    if (bits > 0) packed.append(char(acc & 0xFF));
    QByteArray blocks("\x02", 1);  // minimum code size
    for (int at = 0; at < packed.size(); at += 255) {
        const QByteArray part = packed.mid(at, 255);
        blocks.append(char(part.size())).append(part);
    }
    return blocks.append('\0');
}

// Two frames of 4 x 3: the first a pattern of all four colours, the second all red.
QByteArray TwoFrameGif(QImage& expect) {
    QByteArray gif("GIF89a");
    Put16(gif, 4);
    Put16(gif, 3);
    gif.append(char(0x91)).append('\0').append('\0');
    for (QRgb c : kPalette)
        gif.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    std::vector<int> first;
    expect = QImage(4, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            first.push_back((x + y) % 4);
            expect.setPixel(x, y, kPalette[(x + y) % 4]);
        }
    for (const auto& frame : {first, std::vector<int>(12, 2)}) {
        gif += QByteArray::fromHex("21f904000a000000");  // graphic control: 1/10 s
        gif += QByteArray::fromHex("2c00000000040003000000").left(10);
        gif += GifFrameData(frame);
    }
    return gif.append(';');
}

// A 37 x 23 test card: colours in every channel and, when `alpha`, coverage from clear to opaque.
QImage Card(QImage::Format format, bool alpha) {
    QImage img(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            img.setPixel(x, y,
                         qRgba(x * 7, y * 11, (x * y) & 255, alpha ? (x * 13 + y * 5) & 255 : 255));
    return img.convertToFormat(format);
}

QImage Greys() {
    QImage img(37, 23, QImage::Format_Grayscale8);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            img.scanLine(y)[x] = uchar((x * 7 + y * 3) & 255);
    return img;
}

QImage Palette() {
    QImage img(37, 23, QImage::Format_Indexed8);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(200, 30, 30), qRgb(20, 200, 90),
                       qRgb(120, 120, 250)});
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            img.setPixel(x, y, uint((x / 3 + y) % 5));
    return img;
}

// One bit per pixel with white as the first palette entry, so index 0 is white.
QImage WhiteFirstMono() {
    QImage img(19, 5, QImage::Format_Mono);
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 19; ++x)
            img.setPixel(x, y, uint((x + y) % 3 == 0));
    return img;
}

// The result computed here from the decoded pixels, by the rules written out.
Picture Reference(const QImage& decoded, const ImportOptions& o) {
    const QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    const std::uint8_t bg = BackgroundLevel(o.background);
    Picture p(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            const int a = qAlpha(c);
            auto comp = [&](int v) { return (v * a + bg * (255 - a) + 127) / 255; };
            p.Set(x, y, Brightness(comp(qRed(c)), comp(qGreen(c)), comp(qBlue(c))) <= o.threshold);
        }
    return p;
}

// The source's rows as ARGB32, to compare with the pixels a lossless file was made from.
QImage RowsAsImage(const ImportSource& source) {
    auto rows = source.Rows(source.OriginalSize());
    const Size s = rows->Dimensions();
    QImage img(s.width, s.height, QImage::Format_ARGB32);
    std::vector<std::uint8_t> scratch(std::size_t(s.width) * 4);
    for (int y = 0; y < s.height; ++y) {
        const std::uint8_t* p = rows->Row(y, scratch.data());
        for (int x = 0; x < s.width; ++x, p += 4)
            img.setPixel(x, y, qRgba(p[0], p[1], p[2], p[3]));
    }
    return img;
}

struct FormatCase {
    const char* name;
    QByteArray bytes;
    std::optional<QImage> pixels;  // what a lossless file holds
};

std::vector<FormatCase> Cases() {
    QImage rle, fields, gif;
    std::vector<FormatCase> cases{
        {"png grey", Write(Greys(), "png"), Greys()},
        {"png rgb", Write(Card(QImage::Format_RGB32, false), "png"),
         Card(QImage::Format_RGB32, false)},
        {"png rgba", Write(Card(QImage::Format_ARGB32, true), "png"),
         Card(QImage::Format_ARGB32, true)},
        {"png palette", Write(Palette(), "png"), Palette()},
        {"jpeg", Write(Card(QImage::Format_RGB32, false), "jpeg"), std::nullopt},
        {"webp", Write(Card(QImage::Format_ARGB32, true), "webp"), std::nullopt},
        {"bmp one bit, white first", Write(WhiteFirstMono(), "bmp"), WhiteFirstMono()},
    };
    cases.push_back({"bmp rle8", Rle8Bitmap(rle), rle});
    cases.push_back({"bmp bit fields", BitFieldBitmap(fields), fields});
    cases.push_back({"gif, two frames", TwoFrameGif(gif), gif});
    return cases;
}

TEST(Decode, EveryFormatGivesItsPixelsAndTheirPicture) {
    for (const FormatCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto source = ImportSource::FromBytes(c.bytes, QString::fromLatin1(c.name), error);
        ASSERT_TRUE(source) << error;
        const QImage decoded = QImage::fromData(c.bytes);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(source->OriginalSize(), (Size{decoded.width(), decoded.height()}));
        if (c.pixels) {
            const QImage got = RowsAsImage(*source);
            const QImage want = c.pixels->convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(got.size(), want.size());
            for (int y = 0; y < want.height(); ++y)
                for (int x = 0; x < want.width(); ++x)
                    ASSERT_EQ(got.pixel(x, y), want.pixel(x, y)) << x << "," << y;
        }
        for (Background bg : {Background::White, Background::Black}) {
            ImportOptions o;
            o.background = bg;
            o.threshold = 100;
            EXPECT_EQ(ImportPicture(*source, o), Reference(decoded, o));
        }
    }
}

TEST(Decode, OneBitBitmapFixtureReallyHasWhiteFirst) {
    const QByteArray bmp = Write(WhiteFirstMono(), "bmp");
    ASSERT_GT(bmp.size(), 62);
    EXPECT_EQ(bmp.mid(54, 3), QByteArray("\xFF\xFF\xFF", 3));  // palette entry 0
}

TEST(Decode, AnimatedGifGivesItsFirstFrame) {
    QImage first;
    QByteArray gif = TwoFrameGif(first);
    QBuffer buffer(&gif);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.imageCount(), 2);  // the fixture is an animation
    std::string error;
    const auto source = ImportSource::FromBytes(gif, "anim.gif", error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(RowsAsImage(*source), first.convertToFormat(QImage::Format_ARGB32));
}

TEST(Decode, ClipboardImagesOfAnyFormat) {
    const QImage card = Card(QImage::Format_ARGB32, true);
    for (QImage::Format f :
         {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
          QImage::Format_RGBA8888, QImage::Format_RGB888, QImage::Format_Mono}) {
        const QImage img = card.convertToFormat(f);
        const auto source = ImportSource::FromImage(img);
        ASSERT_TRUE(source);
        EXPECT_EQ(ImportPicture(*source, {}), Reference(img, {})) << int(f);
    }
    EXPECT_FALSE(ImportSource::FromImage(QImage()));
}

TEST(Decode, FilesByPathAndTheirErrors) {
    QTemporaryDir dir;
    const QString png = dir.filePath("card.png"), junk = dir.filePath("junk.png"),
                  cut = dir.filePath("cut.png");
    const QByteArray bytes = Write(Card(QImage::Format_RGB32, false), "png");
    auto put = [](const QString& path, const QByteArray& b) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    };
    put(png, bytes);
    put(junk, "this is no picture");
    put(cut, bytes.left(60));
    std::string error;
    const auto source = ImportSource::Open(png, error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->OriginalSize(), (Size{37, 23}));

    for (const QString& bad : {junk, cut, dir.filePath("missing.png")}) {
        error.clear();
        EXPECT_FALSE(ImportSource::Open(bad, error));
        const std::string prefix = bad.toStdString() + ": cannot read this picture (";
        EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
        EXPECT_EQ(error.back(), ')');
        EXPECT_GT(error.size(), prefix.size() + 1) << "a reason";
    }
}

// Each raster format the reader is told from its signature, whatever the file is called; a
// PNG under another format's name still decodes, and text is told nothing.
TEST(Decode, SignaturesNameTheFormatWhateverTheFileIsCalled) {
    const QImage card = Card(QImage::Format_RGB32, false);
    for (const char* format : {"png", "jpeg", "gif", "bmp", "webp", "tiff"}) {
        if (!QImageWriter::supportedImageFormats().contains(format)) continue;
        EXPECT_EQ(RasterFormatOf(Write(card, format)), QByteArray(format));
    }
    for (const char* other : {"", "<svg xmlns=", "P6\n1 1\n255\n", "this is no picture"})
        EXPECT_EQ(RasterFormatOf(other), QByteArray()) << other;

    QTemporaryDir dir;
    const QString misnamed = dir.filePath("card.gif");
    {
        QFile f(misnamed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Write(card, "png"));
    }
    EXPECT_EQ(RasterFormatOfFile(misnamed), "png");
    std::string error;
    const auto source = ImportSource::Open(misnamed, error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(ImportPicture(*source, {}), Reference(card, {}));
}

quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG of one pixel whose header, checksum and all, declares 40000 x 30000 (4.5 GiB decoded).
TEST(Decode, HugeDeclaredSizeIsRefusedBeforeDecoding) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::white);
    QByteArray png = Write(one, "png");
    QByteArray size;
    for (quint32 v : {40000u, 30000u})
        for (int shift = 24; shift >= 0; shift -= 8)
            size.append(char((v >> shift) & 0xFF));
    png.replace(16, 8, size);
    const quint32 crc = Crc32(png.mid(12, 17));  // chunk type and data of IHDR
    for (int k = 0; k < 4; ++k)
        png[29 + k] = char((crc >> (24 - 8 * k)) & 0xFF);
    std::string error;
    EXPECT_FALSE(ImportSource::FromBytes(png, "huge.png", error));
    EXPECT_EQ(error.rfind("huge.png: the picture is 40000 x 30000 pixels", 0), 0u) << error;
}

TEST(Decode, FormatListForTheFileDialog) {
    const QStringList formats = ReadableFormats();
    for (const char* f : {"bmp", "png", "jpeg", "gif", "webp", "tiff", "svg"})
        EXPECT_TRUE(formats.contains(QLatin1String(f))) << f
                                                        << " (qt6-image-formats-plugins, "
                                                           "libqt6svg6)";
    const QString filter = ImportFileFilter();
    EXPECT_TRUE(filter.startsWith("Pictures (")) << filter.toStdString();
    EXPECT_TRUE(filter.contains("*.png")) << filter.toStdString();
    EXPECT_TRUE(filter.endsWith(";;All files (*)")) << filter.toStdString();
}

// A black bar a quarter of a pixel wide at the declared 16 x 8: rendered at the fitted 128 x 64
// it is two pixels of solid black; a rendering at 16 x 8 scaled up would leave it pale grey.
const char kSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='8' viewBox='0 0 16 8'>"
    "<rect x='4' y='0' width='0.25' height='8' fill='black'/>"
    "<text x='8' y='6' font-size='4'>A</text></svg>";

TEST(Decode, SvgWithoutAnApplicationIsRefusedNotFatal) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "an application exists in this process";
    std::string error;
    EXPECT_FALSE(ImportSource::FromBytes(kSvg, "logo.svg", error));
    EXPECT_EQ(error, "logo.svg: cannot read this picture (SVG needs a QGuiApplication)");
}

// The decoder application, with no display and no platform named, as the converter makes it.
void MakeSvgApplication() {
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    static int argc = 1;
    static char name[] = "import_qt_tests";
    static char* argv[] = {name, nullptr};
    static auto app = MakeDecoderApplication(argc, argv);
#ifdef _WIN32
    (void)app.release();  // with static Qt, destroying it at exit crashes (see ConvertQt.cpp)
#endif
    ASSERT_TRUE(QCoreApplication::instance());
}

// From here on in this file: each test makes the decoder application.
TEST(Decode, SvgIsRenderedSharpAtTheTargetSize) {
    MakeSvgApplication();

    std::string error;
    const auto source = ImportSource::FromBytes(kSvg, "bar.svg", error);
    ASSERT_TRUE(source) << error;
    EXPECT_TRUE(source->Scalable());
    EXPECT_EQ(source->OriginalSize(), (Size{16, 8}));
    ImportOptions o;
    o.size = SizeMode::Fit;
    EXPECT_EQ(source->Rows({128, 64})->Dimensions(), (Size{128, 64}));
    const Picture fitted = ImportPicture(*source, o);
    ASSERT_EQ(fitted.width, 128);
    for (int y = 0; y < 64; ++y) {
        EXPECT_FALSE(fitted.Black(31, y));
        EXPECT_TRUE(fitted.Black(32, y));
        EXPECT_TRUE(fitted.Black(33, y));
        EXPECT_FALSE(fitted.Black(34, y));
    }
    o.size = SizeMode::Original;
    const Picture small = ImportPicture(*source, o);
    for (int y = 0; y < 8; ++y)
        EXPECT_FALSE(small.Black(4, y));
}

// A PNG of one black pixel whose header declares `w` x `h`: its size is read, its pixels never
// are.
QByteArray DeclaredPng(quint32 w, quint32 h) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::black);
    QByteArray png = Write(one, "png");
    QByteArray size;
    for (quint32 v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            size.append(char((v >> shift) & 0xFF));
    png.replace(16, 8, size);
    const quint32 crc = Crc32(png.mid(12, 17));
    for (int k = 0; k < 4; ++k)
        png[29 + k] = char((crc >> (24 - 8 * k)) & 0xFF);
    return png;
}

QByteArray Gzip(const QByteArray& text) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(qsizetype(deflateBound(&z, uLong(text.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

void PutFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A 16 x 8 SVG, white but for `body`.
QByteArray Svg16x8(const QByteArray& body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
           "width='16' height='8'>" +
           body + "</svg>";
}

QByteArray ImageOf(const QByteArray& href, const char* attribute = "xlink:href") {
    return "<image x='0' y='0' width='16' height='8' " + QByteArray(attribute) + "='" + href +
           "'/>";
}

// A black 16 x 8 picture beside the SVG and references to it of every kind: none is followed
// (the result stays white), each is said once, and the rest of the SVG is drawn. An embedded
// copy of the same picture is drawn. By path and from bytes alike.
TEST(Decode, AnSvgNeverReadsAnotherFile) {
    MakeSvgApplication();
    QTemporaryDir dir;
    QImage black(16, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    const QByteArray png = Write(black, "png");
    const QString secret = dir.filePath("secret.png");
    PutFile(secret, png);
    PutFile(dir.filePath("other.svg"), Svg16x8(ImageOf(secret.toUtf8())));
    const QByteArray dot = "<rect x='15' y='7' width='1' height='1'/>";  // drawn in every case
    struct Case {
        const char* what;
        QByteArray body;
        int leftOut;
    };
    const std::vector<Case> cases = {
        {"absolute path", ImageOf(secret.toUtf8()), 1},
        {"relative path", ImageOf("secret.png"), 1},
        {"file URL", ImageOf("file://" + secret.toUtf8()), 1},
        {"plain href", ImageOf(secret.toUtf8(), "href"), 1},
        {"other prefix",
         "<q:image xmlns:q='http://www.w3.org/2000/svg' width='16' height='8' "
         "xlink:href='secret.png'/>",
         1},
        {"upper-case data", ImageOf("DATA:secret.png"), 1},
        {"image inside a group, twice",
         "<g>" + ImageOf("secret.png") + ImageOf(secret.toUtf8()) + "</g>", 2},
        {"use of another file", "<use xlink:href='other.svg#x'/>", 1},
        {"SVG embedding one that names the file",
         ImageOf("data:image/svg+xml;base64," + Svg16x8(ImageOf(secret.toUtf8())).toBase64()), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray svg = Svg16x8(c.body + dot);
        const QString path = dir.filePath("evil.svg");
        PutFile(path, svg);
        std::string error;
        for (const auto& source :
             {ImportSource::Open(path, error), ImportSource::FromBytes(svg, "evil.svg", error)}) {
            ASSERT_TRUE(source) << error;
            Picture expect(16, 8);
            expect.Set(15, 7, true);
            EXPECT_EQ(ImportPicture(*source, {}), expect);
            ASSERT_EQ(source->Notices().size(), 1u);
            EXPECT_NE(source->Notices()[0].find("external images were left out (" +
                                                std::to_string(c.leftOut) + " reference"),
                      std::string::npos)
                << source->Notices()[0];
        }
    }
    // Embedded, the same picture is drawn, nothing is said, and SVGZ reads as its text does.
    const QByteArray embedded = Svg16x8(ImageOf("data:image/png;base64," + png.toBase64()));
    for (const QByteArray& svg : {embedded, Gzip(embedded)}) {
        std::string error;
        const auto source = ImportSource::FromBytes(svg, "ok.svg", error);
        ASSERT_TRUE(source) << error;
        EXPECT_EQ(ImportPicture(*source, {}), Reference(black, {}));
        EXPECT_TRUE(source->Notices().empty());
    }
}

// A reference to a FIFO (by its absolute path, so that any road that follows it blocks), which
// blocks whoever opens it until a writer comes: the import returns at once. Should it hang, the
// FIFO is opened for writing after a minute to set it free.
// POSIX-only: a FIFO.
#ifndef _WIN32
TEST(Decode, AnSvgNamingAFifoDoesNotHang) {
    MakeSvgApplication();
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString path = dir.filePath("fifo.svg");
    PutFile(path, Svg16x8(ImageOf(fifo.toUtf8())));
    auto run = std::async(std::launch::async, [&] {
        std::string error;
        const auto source = ImportSource::Open(path, error);
        return source ? ImportPicture(*source, {}) : Picture();
    });
    if (run.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        QFile writer(fifo);
        writer.open(QIODevice::WriteOnly);
        ADD_FAILURE() << "the import waited on the FIFO";
    }
    EXPECT_EQ(run.get(), Picture(16, 8));
}
#endif

// Embedded images count toward the decode limit by the size their headers declare, before any
// is decoded: one alone, or all together, past it refuse the SVG. A compressed SVG that inflates
// past the text limit is refused as well.
TEST(Decode, AnSvgsEmbeddedImagesCountTowardTheLimit) {
    MakeSvgApplication();
    auto embed = [](const QByteArray& png) {
        return ImageOf("data:image/png;base64," + png.toBase64());
    };
    struct Case {
        const char* what;
        QByteArray svg;
        std::string reason;  // empty: read
    };
    const std::vector<Case> cases = {
        {"16000 x 16000", Svg16x8(embed(DeclaredPng(16000, 16000))),
         "an image embedded in it is 16000 x 16000 pixels, more than the 1024 MiB it may take to "
         "decode"},
        {"two of 9000 x 9000",
         Svg16x8(embed(DeclaredPng(9000, 9000)) + embed(DeclaredPng(9000, 9000))),
         "the images embedded in it together take more than the 1024 MiB they may take to "
         "decode"},
        {"inside an embedded SVG",
         Svg16x8(ImageOf("data:image/svg+xml;base64," +
                         Svg16x8(embed(DeclaredPng(16000, 16000))).toBase64())),
         "an image embedded in it is 16000 x 16000 pixels"},
        {"SVGZ of 65 MiB", Gzip(Svg16x8("<desc>" + QByteArray(65 << 20, ' ') + "</desc>")),
         "more than 64 MiB of SVG text once decompressed"},
        {"one of 9000 x 9000", Svg16x8(embed(DeclaredPng(9000, 9000))), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // The one that passes holds a single pixel: the renderer fails to decode it, harmlessly.
        const auto source = ImportSource::FromBytes(c.svg, "big.svg", error);
        if (c.reason.empty()) {
            EXPECT_TRUE(source) << error;
            continue;
        }
        EXPECT_FALSE(source);
        const std::string prefix = "big.svg: cannot read this picture (" + c.reason;
        EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
    }
}

// A 16-bit bit-field bitmap with a one-bit alpha: 1 is opaque, 0 transparent (Qt's reader gives
// 128 for 1).
TEST(Decode, OneBitAlphaOfABitFieldBitmapIsOpaqueOrTransparent) {
    QByteArray masks;
    for (quint32 m : {0x7C00u, 0x03E0u, 0x001Fu, 0x8000u})
        Put32(masks, m);
    // Two by one: opaque black, transparent black; one row padded to four bytes.
    const QByteArray bmp = Bitmap(108, 2, 1, 16, 3, masks, QByteArray::fromHex("00800000"));
    std::string error;
    const auto source = ImportSource::FromBytes(bmp, "a.bmp", error);
    ASSERT_TRUE(source) << error;
    const QImage rows = RowsAsImage(*source);
    EXPECT_EQ(rows.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(qAlpha(rows.pixel(1, 0)), 0);
    EXPECT_EQ(ImportPicture(*source, {}), Picture(2, 1, {0x80}));  // the transparent one white
}

// Run-length bitmaps whose stream skips pixels: by a delta, by ending a line early, and by ending
// before the last lines. Every skipped pixel is palette entry 0 (red here), whatever the memory
// held before: a freed image of the same size, filled with another index, is there to be reused.
TEST(Decode, PixelsARunLengthStreamSkipsArePaletteEntryZero) {
    const QByteArray palette = QByteArray::fromHex("0000ff00 00000000");  // red, black
    struct Case {
        const char* name;
        int bits, compression;
        const char* stream;
    };
    // Bottom line: two black, skip two, two black, end of line; then one black, end of line;
    // then three black, and the stream is cut.
    for (const Case& c : {Case{"rle8", 8, 1, "0201 00020200 0201 0000 0101 0000 0301"},
                          Case{"rle4", 4, 2, "0211 00020200 0211 0000 0111 0000 0311"}}) {
        SCOPED_TRACE(c.name);
        const QByteArray bmp =
            Bitmap(40, 8, 3, c.bits, c.compression, palette, QByteArray::fromHex(c.stream));
        ASSERT_TRUE(IsRunLengthBitmap(bmp));
        {
            QImage junk(8, 3, QImage::Format_Indexed8);
            junk.fill(1);
        }
        std::string error;
        const auto source = ImportSource::FromBytes(bmp, "rle.bmp", error);
        ASSERT_TRUE(source) << error;
        const QImage rows = RowsAsImage(*source);
        const char* expected[] = {"BBBrrrrr", "Brrrrrrr", "BBrrBBrr"};
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 8; ++x) {
                const QRgb want = expected[y][x] == 'B' ? qRgb(0, 0, 0) : qRgb(255, 0, 0);
                EXPECT_EQ(rows.pixel(x, y), want) << x << ", " << y;
            }
        }
    }
}

// An OS/2 bitmap (12-byte header) with a palette shorter than its depth allows: the pixels are
// read from the offset the file gives, by path and from bytes.
TEST(Decode, ShortOs2PaletteTakesThePixelsFromTheirOffset) {
    QByteArray bmp("BM");
    Put32(bmp, 0);  // the file size, set below
    Put32(bmp, 0);
    Put32(bmp, 14 + 12 + 2 * 3);
    Put32(bmp, 12);
    Put16(bmp, 4);  // 4 x 2, 8 bits, palette of two: black, white
    Put16(bmp, 2);
    Put16(bmp, 1);
    Put16(bmp, 8);
    bmp += QByteArray::fromHex("000000ffffff");
    bmp += QByteArray::fromHex("00010001");  // bottom row
    bmp += QByteArray::fromHex("01010000");  // top row
    bmp[2] = char(bmp.size());
    ASSERT_TRUE(HasShortOs2Palette(bmp));
    QTemporaryDir dir;
    PutFile(dir.filePath("os2.bmp"), bmp);
    std::string error;
    for (const auto& source : {ImportSource::FromBytes(bmp, "os2.bmp", error),
                               ImportSource::Open(dir.filePath("os2.bmp"), error)}) {
        ASSERT_TRUE(source) << error;
        EXPECT_EQ(ImportPicture(*source, {}), Picture(4, 2, {0x30, 0xA0})) << error;
    }

    // The corpus's own case: the same picture as its copy with a full palette.
    const QString corpus = QStringLiteral(PICTOMA_BMPSUITE_DIR);
    if (!QFile::exists(corpus + "/q/pal8os2sp.bmp")) GTEST_SKIP() << "no bitmap corpus";
    const auto shortPalette = ImportSource::Open(corpus + "/q/pal8os2sp.bmp", error);
    const auto fullPalette = ImportSource::Open(corpus + "/g/pal8os2.bmp", error);
    ASSERT_TRUE(shortPalette && fullPalette) << error;
    EXPECT_EQ(RowsAsImage(*shortPalette), RowsAsImage(*fullPalette));
}

}  // namespace
}  // namespace pictoma
