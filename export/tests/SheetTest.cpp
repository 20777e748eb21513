#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Sheet.h"

namespace pictoma {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pictures of the sizes the forms treat differently: one pixel, a width that is not whole
// bytes, one byte wide, the whole screen (seeded noise).
std::vector<Picture> Pictures() {
    Picture screen(128, 64);
    std::mt19937 random(25);
    for (std::uint8_t& b : screen.bytes)
        b = std::uint8_t(random());
    return {Picture(1, 1, Bytes{0x80}), Picture(10, 2, Bytes{0x80, 0x00, 0xFF, 0xC0}),
            Picture(3, 2, Bytes{0x01, 0xE0}), screen};
}

TEST(Sheet, OnePictureIsExactlyTheFormsTextForIt) {
    for (const OutputFormInfo& info : OutputForms()) {
        if (!info.text) {
            EXPECT_EQ(MakeSheetText(info.form, std::vector<SheetPicture>{{Picture(1, 1), {}}}), "");
            continue;
        }
        for (const Picture& p : Pictures()) {
            const ScreenPosition at{7, 9};
            EXPECT_EQ(MakeSheetText(info.form, std::vector<SheetPicture>{{p, at}}),
                      info.text(p, at))
                << info.name << " " << p.width << "x" << p.height;
        }
    }
}

TEST(Sheet, PicturesFollowInOrderWithTheirOwnNamesAndPositions) {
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
