// Linux/POSIX-only: getpid.
// The converter with the Qt layer's services: other picture formats imported, PNG written, and
// the screen picture decoded back from what was written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QBuffer>
#include <QImage>

#include "BmpBuilder.h"
#include "ConvertQt.h"
#include "IconSource.h"
#include "Pipeline.h"

namespace pictoma {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out, err;
};

Outcome Convert(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out, err;
    const int status = RunConvert(args, in, out, err, QtConvertServices());
    return {status, out.str(), err.str()};
}

// A PNG of a grey ramp across 40 x 20, with a black square in its top left corner.
std::string RampPng(const fs::path& dir) {
    QImage image(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const int v = (x < 8 && y < 8) ? 0 : 60 + 4 * x;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    const fs::path path = dir / "ramp.png";
    EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
    return path.string();
}

Picture FromPng(const std::string& bytes) {
    QImage image;
    EXPECT_TRUE(
        image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "png"));
    Picture p(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            p.Set(x, y, qGray(image.pixel(x, y)) < 128);
    return p;
}

class ConvertQt : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("convert_qt_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        png = RampPng(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string png;
};

TEST_F(ConvertQt, AnImportedPictureMatchesThePipelineAndItsPngDecodesBack) {
    // The picture the pipeline gives for the same options, computed without the converter.
    std::string error;
    const auto source = QtConvertServices().decode(png, nullptr, error, {});
    ASSERT_TRUE(source) << error;
    ImportOptions options;
    options.threshold = 140;
    const Picture expected = ImportPicture(*source, options);
    ASSERT_EQ(expected.width, 40);
    EXPECT_TRUE(expected.Black(0, 0));
    EXPECT_FALSE(expected.Black(39, 19));

    const Outcome pbm = Convert({"-t", "140", "-f", "pbm", png});
    ASSERT_EQ(pbm.status, 0) << pbm.err;
    EXPECT_EQ(pbm.out, "P4\n40 20\n" + std::string(expected.bytes.begin(), expected.bytes.end()));

    for (int scale : {1, 3}) {
        const Outcome out =
            Convert({"-t", "140", "-f", "png", "--scale", std::to_string(scale), png});
        ASSERT_EQ(out.status, 0) << out.err;
        const Picture back = FromPng(out.out);
        ASSERT_EQ(back.width, 40 * scale);
        for (int y = 0; y < back.height; ++y)
            for (int x = 0; x < back.width; ++x)
                ASSERT_EQ(back.Black(x, y), expected.Black(x / scale, y / scale)) << x << "," << y;
    }
}

TEST_F(ConvertQt, ABitmapsPngIsWrittenAsItsRowsAreDecided) {
    // A width that is no whole number of bytes, scaled or not: the PNG holds the bitmap's picture
    // exactly, bits past the width left out.
    test::Bmp bmp(37, 5, 24);
    bmp.pixel = [](int x, int y) { return (x * 7 + y * 3) % 4 < 2 ? 0u : 0xFFFFFFu; };
    const std::string in = test::WriteTemp("convert_qt_png.bmp", bmp.Bytes());
    const Outcome pbm = Convert({"-f", "pbm", in});
    ASSERT_EQ(pbm.status, 0) << pbm.err;
    const std::string header = "P4\n37 5\n";
    ASSERT_EQ(pbm.out.substr(0, header.size()), header);
    const Picture expected(37, 5, {pbm.out.begin() + std::ptrdiff_t(header.size()), pbm.out.end()});
    for (int scale : {1, 3}) {
        const Outcome out = Convert({"-f", "png", "--scale", std::to_string(scale), in});
        ASSERT_EQ(out.status, 0) << out.err;
        const Picture back = FromPng(out.out);
        ASSERT_EQ(back.width, 37 * scale);
        ASSERT_EQ(back.height, 5 * scale);
        for (int y = 0; y < back.height; ++y)
            for (int x = 0; x < back.width; ++x)
                ASSERT_EQ(back.Black(x, y), expected.Black(x / scale, y / scale)) << x << "," << y;
    }
}

TEST_F(ConvertQt, TheScreenShowsThePictureAtTheExportPosition) {
    const Outcome out =
        Convert({"-t", "140", "-f", "png", "--screen", "-x", "100", "-y", "50", png});
    ASSERT_EQ(out.status, 0) << out.err;
    const Picture screen = FromPng(out.out);
    ASSERT_EQ(screen.width, SCREEN_WIDTH);
    ASSERT_EQ(screen.height, SCREEN_HEIGHT);
    // The black square lands at (100, 50); the rest of the picture runs off the right edge.
    EXPECT_TRUE(screen.Black(100, 50));
    EXPECT_TRUE(screen.Black(107, 57));
    EXPECT_FALSE(screen.Black(99, 50));
    EXPECT_FALSE(screen.Black(100, 49));
    EXPECT_EQ(Convert({"--screen", png}).status, 2);  // only with -f png
}

TEST_F(ConvertQt, UndecodableInputsSayWhyAndManyFilesConvertInOneRun) {
    const fs::path junk = dir / "junk.png";
    std::ofstream(junk) << "not a picture at all";
    const Outcome r = Convert({junk.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("pictoma-convert: " + junk.string() + ": cannot read this picture (", 0),
              0u)
        << r.err;

    const fs::path out = dir / "out";
    fs::create_directories(out);
    std::vector<std::string> args = {"-O", out.string(), "--fit"};
    for (int i = 0; i < 20; ++i) {
        const fs::path copy = dir / ("p" + std::to_string(i) + ".png");
        fs::copy_file(png, copy);
        args.push_back(copy.string());
    }
    EXPECT_EQ(Convert(args).status, 0);
    EXPECT_TRUE(fs::exists(out / "p19.txt"));
}

// A PNG whose header declares `w` x `h` but holds one pixel: decoding it fails, so a refusal
// that names its size was made before decoding.
std::string DeclaredPng(const fs::path& dir, quint32 w, quint32 h) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(one.save(&buffer, "png"));
    for (int k = 0; k < 4; ++k) {
        png[16 + k] = char((w >> (24 - 8 * k)) & 0xFF);
        png[20 + k] = char((h >> (24 - 8 * k)) & 0xFF);
    }
    quint32 crc = 0xFFFFFFFFu;  // of the IHDR chunk's type and data
    for (char ch : png.mid(12, 17)) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    for (int k = 0; k < 4; ++k)
        png[29 + k] = char((crc >> (24 - 8 * k)) & 0xFF);
    const fs::path path =
        dir / ("declared_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    std::ofstream(path, std::ios::binary).write(png.constData(), png.size());
    return path.string();
}

// A text form refuses an import that comes out larger than the screen from the size the file
// declares, with the message the refusal after converting gives; a size that fits, a picture
// form, or a crop still decodes it (and here fails to, the pixels being missing).
TEST_F(ConvertQt, ATextFormRefusesAnImportFromItsTargetSizeBeforeDecoding) {
    const std::string huge = DeclaredPng(dir, 16000, 16000);
    const std::string tooLarge =
        "pictoma-convert: " + huge +
        ": File too large to save,please resize or crop it (16000 x 16000 pixels; at most 128 x "
        "64)\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;  // empty: the decoder's own refusal
    };
    const std::vector<Case> cases = {
        {{"-f", "c", huge}, tooLarge},
        {{"-f", "basic-export", huge}, tooLarge},
        {{"-f", "c", "--size", "200x10", huge},
         "pictoma-convert: " + huge +
             ": File too large to save,please resize or crop it (200 x 10 pixels; at most 128 x "
             "64)\n"},
        {{"-f", "c", "--fit", huge}, ""},
        {{"-f", "pbm", huge}, ""},
        {{"-f", "c", "--crop", "0,0,64,32", huge}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        const Outcome r = Convert(c.args);
        EXPECT_EQ(r.status, 1);
        if (!c.err.empty())
            EXPECT_EQ(r.err, c.err);
        else
            EXPECT_NE(r.err.find(": cannot read this picture ("), std::string::npos) << r.err;
    }
    // Where the file declares no size before its pixels, the same refusal comes after decoding:
    // the ramp is 40 x 20, and made 200 x 100 here.
    const Outcome after = Convert({"-f", "c", "--size", "200x100", png});
    EXPECT_EQ(after.status, 1);
    EXPECT_EQ(after.err, "pictoma-convert: " + png +
                             ": File too large to save,please resize or crop it (200 x 100 pixels; "
                             "at most 128 x 64)\n");
}

// An SVG's reference to a file beside it is left out and said once on standard error, from a file
// and from standard input; the exit status stays 0.
TEST_F(ConvertQt, AnSvgsExternalImageIsLeftOutAndSaidOnce) {
    QImage black(16, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    ASSERT_TRUE(black.save(QString::fromStdString((dir / "secret.png").string())));
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
        "width='16' height='8'><image width='16' height='8' xlink:href='" +
        (dir / "secret.png").string() + "'/></svg>";
    const fs::path path = dir / "evil.svg";
    std::ofstream(path) << svg;
    const std::string notice =
        ": external images were left out (1 reference to other files): an SVG may draw only the "
        "images it embeds\n";
    const std::string white = "P4\n16 8\n" + std::string(16, '\0');

    const Outcome fromFile = Convert({"-f", "pbm", path.string()});
    EXPECT_EQ(fromFile.status, 0);
    EXPECT_EQ(fromFile.out, white);
    EXPECT_EQ(fromFile.err, "pictoma-convert: " + path.string() + notice);

    std::istringstream in(svg);
    std::ostringstream out, err;
    EXPECT_EQ(RunConvert({"-f", "pbm", "-"}, in, out, err, QtConvertServices()), 0);
    EXPECT_EQ(out.str(), white);
    EXPECT_EQ(err.str(), "pictoma-convert: standard input" + notice);
}

}  // namespace
}  // namespace pictoma
