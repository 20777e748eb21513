/*
 * Checks that MakeSheetText writes several pictures one after another and that ReadSourceSheet
 * reads them back in order. The reading is done both from the whole text and from a SourceInput
 * that gives one byte per Read. One picture's sheet must be exactly the form's own text.
 * Hand-edited sheets split at a new C array or a new BASIC row-0 stem, and a fault in any picture
 * refuses the whole text with its line. The file ends with the numbering of frame file paths.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Sheet.h"
#include "SourceReader.h"

namespace pictoma {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pictures of the sizes the forms treat differently: one pixel, a width that is not whole
// bytes, one byte wide, the whole screen (seeded noise).
std::vector<Picture> Pictures() {
    // The fixed seed makes the full-screen noise the same on every run. Each byte keeps the low 8
    // bits of one generator output.
    Picture screen(128, 64);
    std::mt19937 random(25);
    for (std::uint8_t& b : screen.bytes)
        b = std::uint8_t(random());
    // In the 3 x 2 picture, the first row's only set bit lies past the width, and the Save forms
    // must keep it as held.
    return {Picture(1, 1, Bytes{0x80}), Picture(10, 2, Bytes{0x80, 0x00, 0xFF, 0xC0}),
            Picture(3, 2, Bytes{0x01, 0xE0}), screen};
}

TEST(Sheet, OnePictureIsExactlyTheFormsTextForIt) {
    for (const OutputFormInfo& info : OutputForms()) {
        // A form without a text maker gives an empty sheet text, even for a sheet of one picture.
        if (!info.text) {
            EXPECT_EQ(MakeSheetText(info.form, std::vector<SheetPicture>{{Picture(1, 1), {}}}), "");
            continue;
        }
        for (const Picture& p : Pictures()) {
            const ScreenPosition at{7, 9};
            EXPECT_EQ(MakeSheetText(info.form, std::vector<SheetPicture>{{p, at}}),
                      info.text(p, at, 1))
                << info.name << " " << p.width << "x" << p.height;
        }
    }
}

TEST(Sheet, PicturesFollowInOrderWithTheirOwnNamesAndPositions) {
    // The expected texts below show the rules. Pictures are separated by an empty line. Picture n
    // > 1 is named with n (str2, icon2, str2_0$). Each row is bit-reversed, so 0x80 -> 0x01 and
    // 0x40 -> 0x02. Only BASIC Export ends in CR LF.
    const std::vector<SheetPicture> sheet = {
        {Picture(3, 2, Bytes{0x80, 0x40}), {1, 2}},
        {Picture(8, 1, Bytes{0xC0}), {3, 4}},
        {Picture(10, 1, Bytes{0xFF, 0xC0}), {5, 6}},
    };
    struct Case {
        OutputForm form;
        const char* text;
    } cases[] = {
        {OutputForm::C,
         "str[]={0x01,\r\n0x02}\r\n\r\n"
         "str2[]={0x03}\r\n\r\n"
         "str3[]={0xFF,0x03}"},
        {OutputForm::Basic,
         "str0$=chr$(1)\r\nstr_1$=chr$(2)\r\n\r\n"
         "str2_0$=chr$(3)\r\n\r\n"
         "str3_0$=chr$(255)+chr$(3)"},
        {OutputForm::CExport,
         "char icon[]={\r\n0x01, \r\n0x02};\r\nshow_image(1,2,3,2,icon)\r\n\r\n"
         "char icon2[]={\r\n0x03};\r\nshow_image(3,4,8,1,icon2)\r\n\r\n"
         "char icon3[]={\r\n0xFF,0x03};\r\nshow_image(5,6,10,1,icon3)"},
        {OutputForm::BasicExport,
         "icon_0$=chr$(1)\r\nicon_1$=chr$(2)\r\n"
         "show_image(1,2,3,1,icon_0$)\r\nshow_image(1,3,3,1,icon_1$)\r\n\r\n"
         "icon2_0$=chr$(3)\r\nshow_image(3,4,8,1,icon2_0$)\r\n\r\n"
         "icon3_0$=chr$(255)+chr$(3)\r\nshow_image(5,6,10,1,icon3_0$)\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeSheetText(c.form, sheet), c.text) << InfoOf(c.form).name;
    EXPECT_EQ(MakeSheetText(OutputForm::Png, sheet), "");
}

// A text handed out one byte at a time, as a file is read in pieces.
class ByteInput final : public SourceInput {
public:
    explicit ByteInput(std::string text) : m_text(std::move(text)) {}
    // Handing out one byte per call splits every item across reads, so the reader has to carry
    // partial names and values between pieces. The method answers 0 at the end, and also when max
    // is 0.
    std::size_t Read(char* buffer, std::size_t max) override {
        if (m_pos == m_text.size() || max == 0) return 0;
        *buffer = m_text[m_pos++];
        return 1;
    }

private:
    std::string m_text;
    std::size_t m_pos = 0;
};

TEST(Sheet, ThreePicturesComeBackInOrderInEveryTextForm) {
    const std::vector<Picture> pictures = Pictures();
    const std::vector<SheetPicture> sheet = {
        {pictures[3], {0, 0}}, {pictures[1], {59, 31}}, {pictures[2], {-2, 70}}};
    for (const OutputFormInfo& info : OutputForms()) {
        if (!info.text) continue;
        SCOPED_TRACE(std::string(info.name));
        const std::string text = MakeSheetText(info.form, sheet);
        ByteInput input(text);
        // The same checks run for the whole-text reader and for the piece-by-piece reader, which
        // must agree.
        for (const SourceSheetResult& read :
             {ReadSourceSheet(text, "sheet.txt"), ReadSourceSheet(input, "sheet.txt")}) {
            ASSERT_TRUE(read) << read.message();
            ASSERT_EQ(read.pictures().size(), sheet.size());
            for (std::size_t i = 0; i < sheet.size(); ++i) {
                const SourcePicture& got = read.pictures()[i];
                EXPECT_EQ(got.form, info.form) << i;
                // The Save forms hold whole bytes across and no position.
                EXPECT_EQ(got.picture.bytes, sheet[i].picture.bytes) << i;
                if (info.exportLabel.empty()) {
                    EXPECT_EQ(got.position, std::nullopt) << i;
                } else {
                    EXPECT_EQ(got.picture, sheet[i].picture) << i;
                    EXPECT_EQ(got.position, sheet[i].at) << i;
                }
            }
        }
        // The one-picture reader gives the first.
        const SourceReadResult first = ReadSourceText(text, "sheet.txt");
        ASSERT_TRUE(first) << first.message();
        EXPECT_EQ(first.source().picture.bytes, sheet[0].picture.bytes);
    }
}

TEST(Sheet, HandEditedSheetsSplitAtANewArrayOrANewRowZeroStem) {
    struct Case {
        const char* text;
        std::vector<std::size_t> heights;  // of the pictures read
    } cases[] = {
        // C: every array starts a picture, however the texts are spaced.
        {"a[]={1};b[]={2,3};", {1, 1}},
        {"unsigned char a[]={1,\n2};\nconst char b[]={3}", {2, 1}},
        // BASIC: a row-0 name of another stem starts one, in any case; other names go on.
        {"s0$=chr$(1)\ns_1$=chr$(2)\nS2_0$=chr$(3)\ns2_1$=chr$(4)", {2, 2}},
        {"icon_0$=chr$(1)\nICON_1$=chr$(2)", {2}},
        {"a$=chr$(1)\nb$=chr$(2)\nc0$=chr$(3)\nc1$=chr$(4)", {2, 2}},
        {"row10$=chr$(1)\nrow0$=chr$(2)", {2}},
        {"a$=chr$(1)\nshow_image(0,0,8,1,a$)\na$=chr$(2)\nshow_image(0,1,8,1,a$)", {2}},
    };
    for (const Case& c : cases) {
        const SourceSheetResult read = ReadSourceSheet(c.text, "s.txt");
        ASSERT_TRUE(read) << c.text << ": " << read.message();
        std::vector<std::size_t> heights;
        for (const SourcePicture& p : read.pictures())
            heights.push_back(std::size_t(p.picture.height));
        EXPECT_EQ(heights, c.heights) << c.text;
    }
}

TEST(Sheet, AFaultInAnyPictureRefusesTheTextAtItsLine) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"str[]={1}\r\n\r\nstr2[]={0x100}", "s.txt, line 3: 0x100 is not a byte (0 to 255)"},
        {"str[]={1}\n\nstr2={1}", "s.txt, line 3: expected show_image or the end of the text"},
        {"char icon[]={1};\nshow_image(0,0,8,1,icon)\n\nchar icon2[]={1};\n"
         "show_image(0,0,8,1,icon)",
         "s.txt, line 5: show_image draws icon, not the array icon2"},
        {"s0$=chr$(1)\n\ns2_0$=chr$(1)+chr$(2)\ns2_1$=chr$(1)",
         "s.txt, line 4: 1 value in this row, 2 in the first: the rows differ, so the picture's "
         "size must be given"},
    };
    // ReadSourceText refuses on a fault in a later picture too, with the same message as the sheet
    // reader.
    for (const Case& c : cases) {
        EXPECT_EQ(ReadSourceSheet(c.text, "s.txt").message(), c.message) << c.text;
        EXPECT_EQ(ReadSourceText(c.text, "s.txt").message(), c.message) << c.text;
    }
    std::string many;
    // The loop adds kMaxSheetPictures + 1 = 4097 arrays, one more than is read.
    for (std::size_t i = 0; i <= kMaxSheetPictures; ++i)
        many += "s[]={1}\n";
    EXPECT_EQ(ReadSourceSheet(many, "s.txt").message(),
              "s.txt: more than 4096 pictures, more than a sheet holds");
}

// Number 1 leaves the path as it is. Any other number is put as "-n" before the file name's last
// extension, or at its end when it has none. A dot in a folder name (after '/' or '\\') or a file
// name's leading dot is not an extension.
TEST(Sheet, FramePathsNumberEveryFrameAfterTheFirst) {
    struct Case {
        const char* path;
        int number;
        const char* expected;
    } cases[] = {
        {"logo.pbm", 1, "logo.pbm"},
        {"logo.pbm", 2, "logo-2.pbm"},
        {"out/logo.v1.png", 12, "out/logo.v1-12.png"},
        {"logo", 3, "logo-3"},
        {"my.dir/logo", 2, "my.dir/logo-2"},
        {".hidden", 2, ".hidden-2"},
        {"a\\b.c\\logo", 2, "a\\b.c\\logo-2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SheetFramePath(c.path, c.number), c.expected) << c.path << " " << c.number;
}

}  // namespace
}  // namespace pictoma
