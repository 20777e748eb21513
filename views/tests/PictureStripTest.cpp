// The strip of thumbnails follows the document's pictures, and a click, a drag and its commands
// act on the document's sheet.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "PictureStrip.h"
#include "ViewTesting.h"

namespace pictoma {
namespace {

// A host whose size dialog answers 5 x 3.
class SizeHost : public test::QuietHost {
public:
    std::optional<Size> AskSize(Size) override { return Size{5, 3}; }
};

std::vector<SourcePicture> Three() {
    std::vector<SourcePicture> pictures;
    for (int n = 0; n < 3; ++n)
        pictures.push_back({Picture(8 + n, 1), OutputForm::C, std::nullopt});
    return pictures;
}

std::vector<int> Widths(const CPictomaDoc& doc) {
    std::vector<int> widths;
    for (const DocPicture& p : doc.Pictures())
        widths.push_back(p.pixels.width);
    return widths;
}

TEST(PictureStrip, FollowsTheSheetAndItsCommandsChangeIt) {
    SizeHost host;
    CPictomaDoc doc(host);
    CPictureStrip strip(doc);
    EXPECT_EQ(strip.count(), 1);  // a new document's one picture
    doc.OpenSourceSheet(Three(), "sheet.txt");
    ASSERT_EQ(strip.count(), 3);
    EXPECT_EQ(strip.currentRow(), 0);
    EXPECT_FALSE(strip.MoveUpAction()->isEnabled());

    // A click shows that picture.
    strip.setCurrentRow(2);
    EXPECT_EQ(doc.CurrentPicture(), 2u);
    EXPECT_FALSE(strip.MoveDownAction()->isEnabled());

    struct Case {
        QAction* action;
        std::vector<int> widths;
        int current;
    } cases[] = {
        {strip.MoveUpAction(), {8, 10, 9}, 1},
        {strip.DuplicateAction(), {8, 10, 10, 9}, 2},
        {strip.NewPictureAction(), {8, 10, 10, 5, 9}, 3},
        {strip.DeleteAction(), {8, 10, 10, 9}, 3},
        {strip.MoveDownAction(), {8, 10, 10, 9}, 3},  // the last goes nowhere
    };
    for (const Case& c : cases) {
        c.action->trigger();
        EXPECT_EQ(Widths(doc), c.widths) << c.action->text().toStdString();
        EXPECT_EQ(strip.count(), int(c.widths.size()));
        EXPECT_EQ(strip.currentRow(), c.current);
    }
    // Undo puts the strip back with the document.
    doc.OnEditUndo();
    EXPECT_EQ(strip.count(), 5);
    // A single picture cannot be deleted.
    doc.OpenSourceSheet({{Picture(8, 1), OutputForm::C, std::nullopt}}, "one.txt");
    EXPECT_EQ(strip.count(), 1);
    EXPECT_FALSE(strip.DeleteAction()->isEnabled());
}

TEST(PictureStrip, ADropMovesThePictureAsOneStepAndThumbnailsShowItsPixels) {
    test::QuietHost host;
    CPictomaDoc doc(host);
    CPictureStrip strip(doc);
    doc.OpenSourceSheet(Three(), "sheet.txt");
    strip.setCurrentRow(0);
    // Qt delivers a drop only to the target of a drag it runs itself: the drop's move is
    // checked here, the mouse part by hand.
    EXPECT_FALSE(strip.DropAt(0));
    ASSERT_TRUE(strip.DropAt(2));
    EXPECT_EQ(Widths(doc), (std::vector<int>{9, 10, 8}));
    EXPECT_EQ(strip.currentRow(), 2);
    doc.OnEditUndo();
    EXPECT_EQ(Widths(doc), (std::vector<int>{8, 9, 10}));

    // An 8 x 1 picture with its first pixel black is drawn twice its size, centred.
    Picture dot(8, 1);
    dot.Set(0, 0, true);
    const QImage thumb = CPictureStrip::Thumbnail(dot);
    ASSERT_EQ(thumb.size(), QSize(64, 64));
    EXPECT_EQ(thumb.pixel(24, 31), qRgb(0, 0, 0));
    EXPECT_EQ(thumb.pixel(26, 31), qRgb(255, 255, 255));
    EXPECT_EQ(thumb.pixel(0, 0), qRgb(0xE0, 0xE0, 0xE0));
}

}  // namespace
}  // namespace pictoma
