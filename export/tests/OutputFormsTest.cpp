#include <gtest/gtest.h>

#include <set>
#include <string>

#include "OutputForms.h"
#include "SourceReader.h"

namespace pictoma {
namespace {

// Every form the table says is read back comes back from its own text as the same picture, in
// the same form, at the same place; and each name finds its own form.
TEST(OutputForms, EveryTextFormIsReadBackAsWrittenAndEveryNameFindsItsForm) {
    Picture picture(11, 3);
    for (int x = 0; x < 11; ++x)
        picture.Set(x, x % 3, true);
    const ScreenPosition at{5, 7};
    std::set<std::string_view> names;
    for (const OutputFormInfo& info : OutputForms()) {
        SCOPED_TRACE(std::string(info.name));
        EXPECT_TRUE(names.insert(info.name).second);
        ASSERT_EQ(FindOutputForm(info.name), &info);
        EXPECT_EQ(&InfoOf(info.form), &info);
        EXPECT_EQ(info.readBack, info.text != nullptr);
        if (!info.text) continue;
        const SourceReadResult read = ReadSourceText(info.text(picture, at, 1), "icon.txt");
        ASSERT_TRUE(read) << read.message();
        EXPECT_EQ(read.source().form, info.form);
        // The Save forms do not carry the picture's width: their rows are whole bytes.
        EXPECT_EQ(read.source().picture.bytes, picture.bytes);
        const bool placed = !info.exportLabel.empty();
        EXPECT_EQ(read.source().position.has_value(), placed);
        if (placed) {
            EXPECT_EQ(read.source().picture, picture);
            EXPECT_EQ(*read.source().position, at);
        }
    }
    EXPECT_EQ(FindOutputForm("C"), nullptr);
    EXPECT_EQ(OutputFormNames(), "c, basic, c-export, basic-export, pbm, png");
}

}  // namespace
}  // namespace pictoma
