/*
 * Tests that the source reader turns C arrays, BASIC string variables and their show_image calls
 * back into pictures, and refuses bad or oversized texts with a message naming the file and line.
 * The texts are either produced by MakeSaveText and MakeIconSource or written by hand. Each text
 * is read whole through Read. Many are also read through ReadBytewise, and the two results must
 * agree, so that where the input splits a text never matters. A given Size changes how rows are
 * cut, and sizeNeeded() marks the refusals that a size would resolve.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "IconSource.h"
#include "SourceReader.h"
#include "SourceText.h"

namespace pictoma {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture whose bytes follow a fixed pseudo-random sequence, bits past the width included
// (they are written as held, so they must come back as held).
Picture Pattern(int width, int height, std::uint32_t seed) {
    // Picture(width, height) starts all white; every byte is then overwritten, including the
    // unused bits at the end of each row.
    Picture p(width, height);
    for (auto& b : p.bytes) {
        // A multiply-add step on the seed, with the top eight bits kept as the byte, so the same
        // seed always gives the same picture.
        seed = seed * 1664525u + 1013904223u;
        b = std::uint8_t(seed >> 24);
    }
    return p;
}

// The pictures every form must give back.
std::vector<Picture> RoundTripPictures() {
    return {
        Picture(1, 1, Bytes{0x80}),
        Picture(10, 2, Bytes{0x80, 0x00, 0xFF, 0xC0}),  // the worked example
        Picture(8, 3, Bytes{0x80, 0x40, 0xC0}),
        Pattern(128, 64, 1),
        Picture(128, 64),  // all white
        Pattern(3, 5, 2),
        Pattern(9, 1, 3),
        Pattern(17, 64, 4),
        Pattern(127, 7, 5),
        Pattern(1, 64, 6),
    };
}

// Every read names the file "icon.txt", which is why each expected message below starts with it.
SourceReadResult Read(const std::string& text, std::optional<Size> size = std::nullopt) {
    return ReadSourceText(text, "icon.txt", size);
}

// A text handed out `piece` bytes at a time, as a file is read.
class PieceInput final : public SourceInput {
public:
    PieceInput(std::string text, std::size_t piece) : m_text(std::move(text)), m_piece(piece) {}
    std::size_t Read(char* buffer, std::size_t max) override {
        // Hands out at most `max`, at most `piece` and at most what is left. At the end of the
        // text this is 0, which the reader and the loop in AStreamLongerThanItsLimitIsToldApart
        // take as the end of input.
        const std::size_t n = std::min({max, m_piece, m_text.size() - m_pos});
        m_text.copy(buffer, n, m_pos);
        m_pos += n;
        return n;
    }

private:
    std::string m_text;
    std::size_t m_piece;
    std::size_t m_pos = 0;
};

// The text read one byte at a time: every piece boundary falls inside a token, a comment or a
// CR LF somewhere.
SourceReadResult ReadBytewise(const std::string& text, std::optional<Size> size = std::nullopt) {
    PieceInput input(text, 1);
    return ReadSourceText(input, "icon.txt", size);
}

// UTF-16 text with its byte order mark, as a Windows editor saves it.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    // The byte order mark comes first. Each UTF-16 unit is then split into its high and low byte,
    // high first for big endian and low first for little endian. A character outside the basic
    // plane is already two units in a u"" literal, so it is written as four bytes.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : text) {
        const char high = char(u >> 8), low = char(u & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// For each picture, the Export forms must give back the picture, the form and the position. The
// Save forms must give back the bytes, with the width rounded up to whole bytes. All four forms
// read bytewise must match the whole read.
TEST(SourceReader, EveryFormRoundTrips) {
    for (const Picture& p : RoundTripPictures()) {
        SCOPED_TRACE(std::to_string(p.width) + " x " + std::to_string(p.height));
        // For a width of 128, x is 72; for a width of 1, x is 199. The position must come back as
        // written either way.
        const int x = 200 - p.width, y = 5;  // kept as written, off the screen or not

        const SourceReadResult exportC = Read(MakeIconSourceC(p, x, y));
        ASSERT_TRUE(exportC) << exportC.message();
        EXPECT_EQ(exportC.source().picture, p);
        EXPECT_EQ(exportC.source().form, OutputForm::CExport);
        EXPECT_EQ(exportC.source().position, (ScreenPosition{x, y}));

        const SourceReadResult exportBasic = Read(MakeIconSourceBasic(p, x, y));
        ASSERT_TRUE(exportBasic) << exportBasic.message();
        EXPECT_EQ(exportBasic.source().picture, p);
        EXPECT_EQ(exportBasic.source().form, OutputForm::BasicExport);
        EXPECT_EQ(exportBasic.source().position, (ScreenPosition{x, y}));

        // Read a piece at a time, each form gives the same.
        for (const std::string& text : {MakeIconSourceC(p, x, y), MakeIconSourceBasic(p, x, y),
                                        MakeSaveTextC(p), MakeSaveTextBasic(p)}) {
            // Only the bytewise result is asserted to succeed. Each of its fields is then compared
            // with the whole read rather than with p, since the Save forms do not give p itself.
            const SourceReadResult whole = Read(text), pieces = ReadBytewise(text);
            ASSERT_TRUE(pieces) << pieces.message();
            EXPECT_EQ(pieces.source().picture, whole.source().picture);
            EXPECT_EQ(pieces.source().form, whole.source().form);
            EXPECT_EQ(pieces.source().position, whole.source().position);
        }

        // The Save forms hold whole bytes: the same bytes, the width rounded up to them.
        const Picture whole(mono::FirstColumnOf(p.BytesPerRow()), p.height, p.bytes);
        const SourceReadResult saveC = Read(MakeSaveTextC(p));
        ASSERT_TRUE(saveC) << saveC.message();
        EXPECT_EQ(saveC.source().picture, whole);
        EXPECT_EQ(saveC.source().form, OutputForm::C);
        // The Save forms hold no show_image call, so no position is read.
        EXPECT_FALSE(saveC.source().position);

        const SourceReadResult saveBasic = Read(MakeSaveTextBasic(p));
        ASSERT_TRUE(saveBasic) << saveBasic.message();
        EXPECT_EQ(saveBasic.source().picture, whole);
        EXPECT_EQ(saveBasic.source().form, OutputForm::Basic);

        // With the size given, the Save forms give back the picture itself.
        const Size size{p.width, p.height};
        EXPECT_EQ(Read(MakeSaveTextC(p), size).source().picture, p);
        EXPECT_EQ(Read(MakeSaveTextBasic(p), size).source().picture, p);
        EXPECT_EQ(Read(MakeIconSourceC(p, x, y), size).source().picture, p);
    }
}

// Texts written or edited by hand: blanks, comments, other names and types, number bases, line
// ends, byte order marks and UTF-16. Each must give the expected picture, form and position. A
// position comes back only when every show_image call draws at one x and at consecutive rows from
// the first call's y.
TEST(SourceReader, HandEditsParse) {
    const Picture tenByTwo(10, 2, Bytes{0x80, 0x00, 0xFF, 0xC0});
    const Picture sixteenByTwo(16, 2, tenByTwo.bytes);
    struct Case {
        const char* what;
        std::string text;
        Picture picture;
        OutputForm form;
        std::optional<ScreenPosition> position;
    } cases[] = {
        {"type, qualifiers, blanks, comments, trailing comma, semicolon",
         "// logo for the start screen\n"
         "const unsigned char logo[] = {\n"
         "    0x01, 0x00,  // top\n"
         "    0xff, 0X03,  /* bottom */\n"
         "};\n",
         sixteenByTwo, OutputForm::C, std::nullopt},
        {"a byte order mark before it", "\xEF\xBB\xBFstr[]={0x01,0x00,\n0xFF,0x03}", sixteenByTwo,
         OutputForm::C, std::nullopt},
        {"decimal and octal values, CR LF", "str[]={1,00,\r\n255,03}", sixteenByTwo, OutputForm::C,
         std::nullopt},
        {"C reads 010 as eight", "b[]={010}", Picture(8, 1, Bytes{ReverseBits(8)}), OutputForm::C,
         std::nullopt},
        {"a lone CR ends a line", "str[]={0x01,0x00,\r0xFF,0x03}", sixteenByTwo, OutputForm::C,
         std::nullopt},
        {"Export C re-wrapped, sized array, semicolons",
         "/* exported */ static const char pic[4] = { 1, 0, 255,\n 3 };\n"
         "show_image( 59 , 31 , 10 , 2 , pic ) ;\n",
         tenByTwo, OutputForm::CExport, ScreenPosition{59, 31}},
        {"Export C at a negative x",
         "char icon[]={\n0x01,0x00,\n0xFF,0x03};\nshow_image(-3,70,10,2,icon)", tenByTwo,
         OutputForm::CExport, ScreenPosition{-3, 70}},
        {"BASIC with blanks, hexadecimal, upper case chr$",
         "str0$ = chr$(1) + CHR$(&H0)\n"
         "row1$ = chr$(0xFF) +\n"
         "        chr$(3)\n",
         sixteenByTwo, OutputForm::Basic, std::nullopt},
        {"Export BASIC with other names, comments, semicolons, LF",
         "// icon\n"
         "a$=chr$(1)+chr$(0);\n"
         "b$=chr$(255)+chr$(3); /* last */\n"
         "show_image(4,5,10,1,a$);\n"
         "show_image(4,6,10,1,b$);\n",
         tenByTwo, OutputForm::BasicExport, ScreenPosition{4, 5}},
        {"Export BASIC rows drawn apart: the picture, no single position",
         "a$=chr$(1)+chr$(0)\r\nb$=chr$(255)+chr$(3)\r\n"
         "show_image(4,5,10,1,a$)\r\nshow_image(9,6,10,1,b$)\r\n",
         tenByTwo, OutputForm::BasicExport, std::nullopt},
        {"UTF-16 little endian with its byte order mark",
         Utf16(u"// Grüße \U0001F600\r\nstr[]={0x01,0x00,\r\n0xFF,0x03}", false), sixteenByTwo,
         OutputForm::C, std::nullopt},
        {"UTF-16 big endian with its byte order mark",
         Utf16(u"a$=chr$(1)+chr$(0)\nb$=chr$(255)+chr$(3)\nshow_image(4,5,10,1,a$)\n"
               u"show_image(4,6,10,1,b$)",
               true),
         tenByTwo, OutputForm::BasicExport, ScreenPosition{4, 5}},
        {"a name assigned again: each call draws the assignment before it",
         "a$=chr$(1)+chr$(0)\nshow_image(0,0,10,1,a$)\na$=chr$(7)+chr$(7)\n"
         "a$=chr$(255)+chr$(3)\nshow_image(0,1,10,1,a$)\n",
         tenByTwo, OutputForm::BasicExport, ScreenPosition{0, 0}},
        {"Export BASIC rows in the calls' order",
         "a$=chr$(255)+chr$(3)\r\nb$=chr$(1)+chr$(0)\r\n"
         "show_image(0,0,10,1,b$)\r\nshow_image(0,1,10,1,a$)\r\n",
         tenByTwo, OutputForm::BasicExport, ScreenPosition{0, 0}},
    };
    // Each case is read only whole. The bytewise reading of hand-written text is covered by the
    // refusal tests and by the round trips.
    for (const Case& c : cases) {
        const SourceReadResult r = Read(c.text);
        ASSERT_TRUE(r) << c.what << ": " << r.message();
        EXPECT_EQ(r.source().picture, c.picture) << c.what;
        EXPECT_EQ(r.source().form, c.form) << c.what;
        EXPECT_EQ(r.source().position, c.position) << c.what;
    }
}

// With Size{10, 2} the reader takes two bytes per row whatever the line breaks are. A wrap after
// three values, a single line, or BASIC rows of one and three values all give the same 10 × 2
// picture. Without the size, rows of unequal length are refused and sizeNeeded is set.
TEST(SourceReader, AGivenSizeReadsRaggedOrReWrappedRows) {
    const Picture tenByTwo(10, 2, Bytes{0x80, 0x00, 0xFF, 0xC0});
    for (const char* text : {"str[]={0x01,0x00,0xFF,\n0x03}", "str[]={0x01,0x00,0xFF,0x03}",
                             "s0$=chr$(1)\ns1$=chr$(0)+chr$(255)+chr$(3)"}) {
        const SourceReadResult r = Read(text, Size{10, 2});
        ASSERT_TRUE(r) << text << ": " << r.message();
        EXPECT_EQ(r.source().picture, tenByTwo) << text;
    }
}

// Each bad text must be refused with exactly this message. The line is counted at the point where
// the reading failed, and some messages, such as counts that do not fit the size, carry no line.
// The bytewise reading must give the same message, so line counting survives a CR LF split across
// pieces.
TEST(SourceReader, RefusalsNameTheFileAndTheLine) {
    struct Case {
        std::string text;
        std::string message;
        std::optional<Size> size = std::nullopt;
        bool sizeNeeded = false;
    } cases[] = {
        {"",
         "icon.txt, line 1: expected an array (\"name[] = {\") or a string variable "
         "(\"name$ =\")"},
        {"str[]={0x01,\n0x02,\n,0x03}", "icon.txt, line 3: expected a value or '}'"},
        {"str[]={0x01,\n0x02,", "icon.txt, line 2: expected a value or '}'"},
        {"str[]={0x01 0x02}", "icon.txt, line 1: expected ',' or '}'"},
        {"str[]={-1}", "icon.txt, line 1: expected a value or '}'"},
        {"str[]={\n\n0x100}", "icon.txt, line 3: 0x100 is not a byte (0 to 255)"},
        {"str[]={0x1G}", "icon.txt, line 1: 0x1G is not a number"},
        {"str[]={09}", "icon.txt, line 1: 09 is not a number"},
        {"str[]={99999999999999999999999}",
         "icon.txt, line 1: 99999999999999999999999 is not a byte (0 to 255)"},
        {"str[]={}", "icon.txt, line 1: the array holds no values"},
        {"str={1}", "icon.txt, line 1: expected '['"},
        {"str[]{1}", "icon.txt, line 1: expected '='"},
        {"str[3]={1,2}", "icon.txt, line 1: the array is declared with 3 values but holds 2"},
        {"str[]={1, /* two\nthree", "icon.txt, line 1: the comment \"/*\" is not closed"},
        {"str[]={1,2}\nfoo()", "icon.txt, line 2: expected show_image or the end of the text"},
        {"str[]={0x01,0x00,\r\n0xFF,0x03,0x00}",
         "icon.txt, line 2: 3 values in this row, 2 in the first: the rows differ, so the "
         "picture's size must be given",
         std::nullopt, true},
        {"s0$=chr$(1)+chr$(0)\ns1$=chr$(1)",
         "icon.txt, line 2: 1 value in this row, 2 in "
         "the first: the rows differ, so the picture's "
         "size must be given",
         std::nullopt, true},
        {"str[]={1,2,3}", "icon.txt: 3 values for a 10 × 2 picture", Size{10, 2}},
        {"str[]={1}", "icon.txt: a 0 × 2 picture cannot be read", Size{0, 2}},
        {"char icon[]={\n1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1};\nshow_image(0,0,16,1,icon)",
         "icon.txt: 17 values for a 16 × 1 picture"},
        {"char icon[]={1,2};\nshow_image(0,0,16,1,logo)",
         "icon.txt, line 2: show_image draws logo, not the array icon"},
        {"char icon[]={1,2};\nshow_image(0,0,0,1,icon)",
         "icon.txt, line 2: show_image cannot draw a 0 × 1 picture"},
        {"char icon[]={1,2};\nshow_image(0,0,16,1,icon", "icon.txt, line 2: expected ')'"},
        {"char icon[]={1,2};\nshow_image(0,,16,1,icon)",
         "icon.txt, line 2: expected show_image's y"},
        {"char icon[]={1,2};\nshow_image(0,0,16,1,icon)\nshow_image(0,0,16,1,icon)",
         "icon.txt, line 3: expected the end of the text"},
        {"char icon[]={1,2};\nshow_image(0,0,16,1,icon)",
         "icon.txt: show_image draws a 16 × 1 picture, not the 8 × 2 given", Size{8, 2}},
        {"s$=chr$(1)+\n", "icon.txt, line 2: expected chr$("},
        {"s$=chr$(1)\n5",
         "icon.txt, line 2: expected a string variable (\"name$ =\") or "
         "show_image"},
        {"s$=chr$(256)", "icon.txt, line 1: 256 is not a byte (0 to 255)"},
        {"a$=chr$(1)\nshow_image(0,0,8,1,b$)",
         "icon.txt, line 2: b$ is not assigned before show_image"},
        {"show_image(0,0,8,1,a$)\na$=chr$(1)",
         "icon.txt, line 1: expected an array (\"name[] = {\") or a string variable "
         "(\"name$ =\")"},
        {"a$=chr$(1)+chr$(2)+chr$(3)\nshow_image(0,0,10,1,a$)",
         "icon.txt, line 1: a$ holds 3 values for a row 10 pixels wide"},
        {"a$=chr$(1)\nb$=chr$(1)+chr$(2)\nshow_image(0,0,8,1,a$)\nshow_image(0,1,16,1,b$)",
         "icon.txt, line 4: this row is drawn 16 pixels wide, the first 8"},
        {"a$=chr$(1)\nshow_image(0,0,8,2,a$)",
         "icon.txt, line 2: a string is drawn 1 row high, "
         "not 2"},
    };
    for (const Case& c : cases) {
        const SourceReadResult r = Read(c.text, c.size);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.message(), c.message) << c.text;
        // sizeNeeded is set only for the cases marked true: rows of unequal length without a given
        // size.
        EXPECT_EQ(r.sizeNeeded(), c.sizeNeeded) << c.text;
        EXPECT_EQ(ReadBytewise(c.text, c.size).message(), c.message) << c.text;
    }
}

// The values helper builds an array of `count` ones. With "," they form one row; with ",\n" each
// value is its own row of 8 pixels. For example, 17 values on one row make 17 × 8 = 136 pixels
// across, over the 128 limit. 65 lines make 8 × 65, over 64 rows. 1024 values fill 128 / 8 × 64
// exactly.
TEST(SourceReader, SaveFormsHoldAtMostTheScreen) {
    const auto values = [](int count, const char* separator) {
        std::string text = "str[]={";
        for (int i = 0; i < count; ++i)
            text += std::string(i ? separator : "") + "1";
        return text + "}";
    };
    struct Case {
        std::string text;
        std::optional<Size> size;
        std::string message;  // empty: read
        bool sizeNeeded = false;
    } cases[] = {
        {values(1024, ","), Size{128, 64}, ""},
        {values(1025, ","), std::nullopt,
         "icon.txt: 1025 values, more than the 1024 of a 128 × 64 picture, the largest that a "
         "Save form holds"},
        {values(17, ","), std::nullopt,
         "icon.txt: the rows make a 136 × 1 picture, larger than the 128 × 64 that a Save form "
         "holds, so the picture's size must be given",
         true},
        {values(65, ",\n"), std::nullopt,
         "icon.txt: the rows make a 8 × 65 picture, larger than the 128 × 64 that a Save form "
         "holds, so the picture's size must be given",
         true},
        {values(65, ",\n"), Size{8, 65},
         "icon.txt: a 8 × 65 picture is larger than the 128 × 64 that a Save form holds"},
        {values(32, ",\n"), Size{256, 1},
         "icon.txt: a 256 × 1 picture is larger than the 128 × 64 that a Save form holds"},
    };
    // An empty expected message means the text is read. Without a given size, the too-large
    // refusals set sizeNeeded, since a size could place the values differently. With a size that
    // is itself too large, they do not.
    for (const Case& c : cases) {
        const SourceReadResult r = Read(c.text, c.size);
        EXPECT_EQ(r.message(), c.message) << c.text.substr(0, 40);
        EXPECT_EQ(r.sizeNeeded(), c.sizeNeeded) << c.text.substr(0, 40);
    }
}

TEST(SourceReader, HostileTextsAreRefusedWithoutHoldingThem) {
    std::string names;
    for (int i = 0; i <= 131072; ++i)
        names += "v" + std::to_string(i) + "$=chr$(1)\n";
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"str[]={1}\n" + std::string(300, 'x'),
         "icon.txt, line 2: a name or number of more than 255 characters"},
        {"str[]={1" + std::string(300, '0') + "}",
         "icon.txt, line 1: a name or number of more than 255 characters"},
        {names,
         "icon.txt, line 131073: more string variables than a picture can use (131072 names)"},
    };
    // The bytewise reading must hit each limit at the same place, though no single piece ever
    // holds a whole long token.
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text).message(), c.message) << c.text.substr(0, 40);
        EXPECT_EQ(ReadBytewise(c.text).message(), c.message) << c.text.substr(0, 40);
    }
}

// A stream input capped at 10 bytes is drained through a 4-byte buffer until Read gives 0.
// Overflowed must be true only when the stream held more than the cap. At or under the cap, every
// byte must have been delivered, for example 9 bytes as 4, 4, 1.
TEST(SourceReader, AStreamLongerThanItsLimitIsToldApart) {
    for (const std::size_t length : {9, 10, 11, 100}) {
        std::istringstream in(std::string(length, ' '));
        StreamSourceInput input(in, 10);
        char buffer[4];
        std::size_t read = 0;
        while (const std::size_t n = input.Read(buffer, sizeof buffer))
            read += n;
        EXPECT_EQ(input.Overflowed(), length > 10) << length;
        if (length <= 10) {
            EXPECT_EQ(read, length);
        }
    }
}

// One string of 4096 chr$ values is a row 4096 × 8 = 32768 pixels wide. 20000 calls draw it at
// rows 0 to 19999, so the picture would be 32768 × 20000. At one bit per pixel that is 81,920,000
// bytes from a text of well under a megabyte. The reader must refuse it by its size, with no line
// in the message.
TEST(SourceReader, NoHugeAllocationFromAFewCalls) {
    // A wide row drawn by many calls would make a picture far larger than the text.
    std::string text = "a$=chr$(1)";
    for (int i = 1; i < 4096; ++i)
        text += "+chr$(1)";
    text += "\n";
    for (int j = 0; j < 20000; ++j)
        text += "show_image(0," + std::to_string(j) + ",32768,1,a$)\n";
    const SourceReadResult r = Read(text);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.message(), "icon.txt: show_image draws a 32768 × 20000 picture, too large to read");
}

// StartsLikeSourceText must accept every form the program writes, text that starts with blanks and
// comments, a sized array declaration, a UTF-8 byte order mark and UTF-16 in either byte order. It
// must reject the empty text, a binary header, plain words, an array start hidden inside an
// unclosed comment, an array with no '{', a quoted string and an ordinary function.
TEST(SourceReader, StartsLikeSourceText) {
    const Picture p(10, 2, Bytes{0x80, 0x00, 0xFF, 0xC0});
    for (const std::string& text : {MakeSaveTextC(p), MakeSaveTextBasic(p),
                                    MakeIconSourceC(p, 1, 2), MakeIconSourceBasic(p, 1, 2),
                                    std::string("\r\n  /* a\n comment */ // more\n x$ = chr$(")})
        EXPECT_TRUE(StartsLikeSourceText(text)) << text;
    EXPECT_TRUE(StartsLikeSourceText("const unsigned char logo [ 32 ] = {"));
    EXPECT_TRUE(StartsLikeSourceText("\xEF\xBB\xBF// UTF-8\nicon_0$=chr$(1)"));
    EXPECT_TRUE(StartsLikeSourceText(Utf16(u"icon_0$=chr$(1)", false)));
    EXPECT_TRUE(StartsLikeSourceText(Utf16(u"char icon[]={1}", true)));
    const std::string bitmap("BM\x36\x04\0\0\0\0\0\0\x36\0\0\0", 14);
    for (const std::string& text :
         {std::string(), bitmap, std::string("P1\n2 2\n0 1\n1 0\n"), std::string("hello world"),
          std::string("/* str[]={1} "), std::string("str[]="), std::string("str0$=\"ab\""),
          std::string("int main() { return 0; }")})
        EXPECT_FALSE(StartsLikeSourceText(text)) << text;
}

}  // namespace
}  // namespace pictoma
