// Text drawn for the Text tool: pure black and white, laid out predictably, sized by the font.

#include <gtest/gtest.h>

#include <string>

#include <QFontDatabase>
#include <QFontInfo>

#include "PixelText.h"

namespace pictoma {
namespace {

int Ink(const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            n += p.Black(x, y);
    return n;
}

TextFont Pixel(int size = kPixelFontSize, bool bold = false) {
    return TextFont{QString::fromUtf8(kPixelFontFamily), size, bold};
}

// The machine's ordinary user-interface font: an outline font that antialiases by default.
TextFont System(int size, bool bold = false) {
    const QFontInfo system(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    return TextFont{system.family(), size, bold};
}

// Tests of the pixel font's own shapes. The setup installs it with the other Debian packages; a
// Windows machine has it only when its user installed it, and draws the stand-in font otherwise.
class PixelFont : public ::testing::Test {
protected:
    void SetUp() override {
        const QFontInfo info(QFont(QString::fromUtf8(kPixelFontFamily)));
        if (info.family() == QString::fromUtf8(kPixelFontFamily)) return;
#ifdef _WIN32
        GTEST_SKIP() << "the pixel font is not installed on this Windows machine";
#else
        FAIL() << "the pixel font is missing: run scripts/setup.sh";
#endif
    }
};

TEST(PixelText, EveryPixelIsBlackOrWhite) {
    const struct {
        TextFont font;
    } cases[] = {
        {Pixel()},
        {Pixel(kPixelFontSize, true)},
        {Pixel(2 * kPixelFontSize)},
        {Pixel(11)},
        {System(11)},
        {System(13, true)},
        {System(40)},
        {TextFont{QStringLiteral("WenQuanYi Micro Hei"), 15, false}},
    };
    const std::string text = "Hello 128x64 \xE4\xBD\xA0\xE5\xA5\xBD\nQuick fox @%&";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font.family.toStdString() + " " + std::to_string(c.font.pixelSize) +
                     (c.font.bold ? " bold" : ""));
        const QImage raster = TextRaster(text, c.font);
        int grey = 0, black = 0;
        for (int y = 0; y < raster.height(); ++y) {
            const uchar* row = raster.constScanLine(y);
            for (int x = 0; x < raster.width(); ++x) {
                grey += row[x] != 0 && row[x] != 255;
                black += row[x] == 0;
            }
        }
        EXPECT_EQ(grey, 0);
        EXPECT_GT(black, 0);
        // Nothing is lost between the raster and the mask.
        EXPECT_EQ(Ink(RenderText(text, c.font).mask), black);
    }
}

// The pixel font at its native size: 8 x 16 cells, the box's top-left at the mask's top-left.
TEST_F(PixelFont, LaysTextOutOnItsCells) {
    const TextMask one = RenderText("Hello 128x64", Pixel());
    EXPECT_EQ(one.mask.width, 12 * 8);
    EXPECT_EQ(one.mask.height, 16);
    EXPECT_EQ(one.originX, 0);
    EXPECT_EQ(one.originY, 0);
    EXPECT_GT(one.baseline, 8);
    EXPECT_LT(one.baseline, 16);
    EXPECT_TRUE(
        one.mask.Black(1, one.baseline - 1));  // the left stem of 'H' stands on the baseline

    // Lines stack at the line spacing, the box as wide as the widest line; "\r\n" ends a line too.
    for (const char* text : {"A\nBBB", "A\r\nBBB"}) {
        const TextMask two = RenderText(text, Pixel());
        EXPECT_EQ(two.mask.width, 3 * 8) << text;
        EXPECT_EQ(two.mask.height, 2 * 16) << text;
    }
}

TEST_F(PixelFont, EdgeTexts) {
    EXPECT_EQ(RenderText("", Pixel()).mask, Picture());
    EXPECT_EQ(RenderText("\n\n", Pixel()).mask, Picture());

    const TextMask space = RenderText(" ", Pixel());  // an advance without ink: a clear box
    EXPECT_EQ(space.mask, Picture(8, 16));

    const TextMask invalid = RenderText("\xFF\xFE", Pixel());  // drawn as replacement characters
    EXPECT_GT(Ink(invalid.mask), 0);

    // A long paste is cut to a bounded box instead of a mask of any size.
    const std::string book(20000, 'W');
    const TextMask cut = RenderText(book + "\n" + book, Pixel(kMaxTextPixels));
    EXPECT_LE(cut.mask.width, kMaxTextSide + 2 * kMaxTextPixels);
    EXPECT_LE(cut.mask.height, kMaxTextSide + 2 * kMaxTextPixels);
    EXPECT_TRUE(cut.mask.Consistent());
}

TEST_F(PixelFont, PixelSizeSetsTheHeight) {
    const struct {
        TextFont small, large;
    } cases[] = {
        {Pixel(16), Pixel(32)},
        {System(10), System(20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.small.family.toStdString());
        const TextMask small = RenderText("Hxg", c.small);
        const TextMask large = RenderText("Hxg", c.large);
        EXPECT_GE(small.mask.height, c.small.pixelSize);
        EXPECT_GE(large.mask.height, c.large.pixelSize);
        EXPECT_GT(large.mask.height, small.mask.height + c.small.pixelSize / 2);
        EXPECT_GT(Ink(large.mask), Ink(small.mask));
    }
    EXPECT_EQ(RenderText("H", Pixel(32)).mask.height, 32);
    // Sizes outside the offered range are brought into it.
    EXPECT_EQ(RenderText("H", Pixel(1000)).mask, RenderText("H", Pixel(kMaxTextPixels)).mask);
}

TEST_F(PixelFont, BoldAddsInk) {
    for (const TextFont& regular : {Pixel(), System(14)}) {
        SCOPED_TRACE(regular.family.toStdString());
        TextFont bold = regular;
        bold.bold = true;
        EXPECT_GT(Ink(RenderText("Hello 128x64", bold).mask),
                  Ink(RenderText("Hello 128x64", regular).mask));
    }
    // The pixel font has no bold face: its bold is the regular ink plus one pixel to the right.
    const Picture regular = RenderText("Hm", Pixel()).mask;
    const Picture bold = RenderText("Hm", Pixel(kPixelFontSize, true)).mask;
    ASSERT_EQ(bold.height, regular.height);
    ASSERT_GE(bold.width, regular.width);
    for (int y = 0; y < bold.height; ++y)
        for (int x = 0; x < bold.width; ++x)
            ASSERT_EQ(bold.Black(x, y), regular.Black(x, y) || regular.Black(x - 1, y))
                << x << "," << y;
}

}  // namespace
}  // namespace pictoma
