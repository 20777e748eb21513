#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QPaintEvent>
#include <QPrinter>
#include <QTest>

#include "BmpPreview.h"
#include "PictomaView.h"
#include "ToolCursors.h"
#include "ViewGeometry.h"
#include "ViewTesting.h"

namespace pictoma {
namespace {

using test::At;
using test::Black;
using test::White;

struct Canvas {
    test::QuietHost host;
    CPictomaDoc doc{host};
    CPictomaView view{doc};
    Canvas(int width, int height, const std::vector<std::pair<int, int>>& black = {}) {
        view.resize(700, 400);
        test::SetPicture(doc, width, height, black);
    }
    QImage Render() const { return test::Render(view, 700, 400); }
};

// Records the areas of the paint events a widget receives.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    QRegion painted;
};

TEST(PictomaView, DrawsFrameGridAndBlackSquaresAtTheirUnits) {
    Canvas c(128, 64, {{0, 0}, {127, 63}, {5, 2}});
    const QImage img = c.Render();

    // The red frame from (3, 3) to (648, 328), edges exclusive, white inside.
    for (QPoint p : {QPoint(3, 3), QPoint(647, 3), QPoint(3, 327), QPoint(647, 327), QPoint(300, 3),
                     QPoint(647, 200)})
        EXPECT_EQ(At(img, p.x(), p.y()), test::Red()) << p.x() << "," << p.y();
    for (QPoint p :
         {QPoint(2, 2), QPoint(648, 200), QPoint(300, 328), QPoint(4, 4), QPoint(646, 326)})
        EXPECT_EQ(At(img, p.x(), p.y()), White()) << p.x() << "," << p.y();

    // Grid lines at 5 + 5i, the last at 645 and 325.
    for (QPoint p : {QPoint(5, 5), QPoint(10, 7), QPoint(645, 100), QPoint(7, 325), QPoint(300, 10),
                     QPoint(644, 325), QPoint(645, 324)})
        EXPECT_EQ(At(img, p.x(), p.y()), Black()) << p.x() << "," << p.y();

    // Black squares from (5x + 6, 5y + 6) to (5x + 9, 5y + 9); the rest of a cell stays white.
    for (auto [x, y] : {std::pair{0, 0}, {127, 63}, {5, 2}}) {
        for (int dy = 0; dy < 5; ++dy)
            for (int dx = 0; dx < 5; ++dx) {
                const int vx = 5 * x + 5 + dx, vy = 5 * y + 5 + dy;
                const bool line = dx == 0 || dy == 0;
                const bool square = dx >= 1 && dx <= 3 && dy >= 1 && dy <= 3;
                EXPECT_EQ(At(img, vx, vy), line || square ? Black() : White())
                    << "pixel " << x << "," << y << " at " << vx << "," << vy;
            }
    }
    EXPECT_EQ(At(img, 5 * 1 + 7, 7), White());  // pixel (1, 0) is white
}

TEST(PictomaView, DrawsNothingForAPictureLargerThanTheScreen) {
    for (auto [w, h] : {std::pair{129, 64}, {128, 65}}) {
        Canvas c(w, h, {{0, 0}});
        EXPECT_TRUE(test::AllWhite(c.Render())) << w << " x " << h;
        c.doc.OnToolRubber();
        test::Press(&c.view, {7, 7});
        test::Release(&c.view, {7, 7});
        EXPECT_FALSE(c.doc.IsEdited());
        EXPECT_TRUE(test::DocBlack(c.doc, 0, 0));
        EXPECT_EQ(test::PaneText(c.view), kDisableOperation);
        EXPECT_FALSE(c.view.testAttribute(Qt::WA_SetCursor));
    }
}

TEST(PictomaView, PressMapsByTruncationTowardZero) {
    struct Case {
        QPoint at;
        int x, y;  // the pixel written, or -1 for none
    } cases[] = {
        {{7, 7}, 0, 0},     {{1, 1}, 0, 0},   {{4, 9}, 0, 0},   {{10, 7}, 1, 0},
        {{9, 10}, 0, 1},    {{0, 7}, -1, -1}, {{7, 0}, -1, -1}, {{644, 324}, 127, 63},
        {{645, 7}, -1, -1},  // column 128 lies outside the picture
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.at.x()) + "," + std::to_string(k.at.y()));
        Canvas c(128, 64);
        test::Press(&c.view, k.at);
        test::Release(&c.view, k.at);
        const Picture after = c.doc.GetPicture();
        Picture expected(128, 64);
        if (k.x >= 0) expected.Set(k.x, k.y, true);
        EXPECT_EQ(after, expected);
        EXPECT_EQ(c.doc.IsEdited(), k.x >= 0);
    }
}

TEST(PictomaView, PenDrawsRubberClearsAndEveryWriteRepaintsOneSquare) {
    Canvas c(128, 64);
    c.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.view));
    QCoreApplication::processEvents();
    PaintSpy spy(&c.view);

    bool edited = false;  // the press wrote a pixel, as one undo step
    const auto pressAt = [&](QPoint p) {
        spy.painted = QRegion();
        edited = false;
        const std::size_t steps = c.doc.History().Steps();
        test::Press(&c.view, p);
        test::Release(&c.view, p);
        QCoreApplication::processEvents();
        edited = c.doc.History().Steps() == steps + 1;
    };

    pressAt({7, 7});
    EXPECT_TRUE(test::DocBlack(c.doc, 0, 0));
    EXPECT_TRUE(edited);
    EXPECT_EQ(spy.painted, QRegion(6, 6, 3, 3));

    pressAt({7, 7});  // already black: still edited and repainted
    EXPECT_TRUE(edited);
    EXPECT_EQ(spy.painted, QRegion(6, 6, 3, 3));

    c.doc.OnToolRubber();
    pressAt({23, 13});  // the rubber on a white pixel (3, 1)
    EXPECT_TRUE(edited);
    EXPECT_EQ(spy.painted, QRegion(21, 11, 3, 3));
    pressAt({7, 7});
    EXPECT_FALSE(test::DocBlack(c.doc, 0, 0));
    EXPECT_EQ(At(c.view.grab().toImage(), 7, 7), White());
}

TEST(PictomaView, StrokesPaintOnlyWhileTheButtonIsHeld) {
    Canvas c(128, 64);
    c.view.resize(40, 40);  // the picture reaches beyond the pane
    test::Hover(&c.view, {12, 7});
    EXPECT_FALSE(test::DocBlack(c.doc, 1, 0));

    test::Press(&c.view, {7, 7});
    test::Drag(&c.view, {17, 7});   // pixel (2, 0), and (1, 0) on the way
    test::Drag(&c.view, {57, 12});  // outside the pane, still on the picture: pixel (10, 1)
    test::Release(&c.view, {-30, -30});
    test::Hover(&c.view, {27, 7});  // after the release
    // The stroke is continuous: every pixel on the straight lines between the mouse positions.
    for (int x = 0; x <= 5; ++x)
        EXPECT_TRUE(test::DocBlack(c.doc, x, 0)) << x;
    for (int x = 7; x <= 10; ++x)
        EXPECT_TRUE(test::DocBlack(c.doc, x, 1)) << x;
    EXPECT_FALSE(test::DocBlack(c.doc, 3, 1));
    EXPECT_FALSE(test::DocBlack(c.doc, 11, 1));
    EXPECT_FALSE(test::DocBlack(c.doc, 5, 2));

    // A document update ends the stroke although the button is still down.
    test::Press(&c.view, {32, 7});
    c.doc.UpdateAllViews();
    test::Drag(&c.view, {37, 7});
    test::Release(&c.view, {37, 7});
    EXPECT_TRUE(test::DocBlack(c.doc, 5, 0));
    EXPECT_FALSE(test::DocBlack(c.doc, 6, 0));
}

TEST(PictomaView, StatusTextAndCursorFollowThePixelUnderTheMouse) {
    Canvas c(128, 64);
    EXPECT_EQ(test::PaneText(c.view), "X=0 , y=0");  // the initial pixel

    test::Hover(&c.view, {642, 322});
    EXPECT_EQ(test::PaneText(c.view), "X=127 , y=63");
    EXPECT_EQ(c.view.cursor().hotSpot(), QPoint(PEN_HOT_X, PEN_HOT_Y));
    EXPECT_EQ(c.view.cursor().pixmap().size(), QSize(32, 32));

    c.doc.OnToolRubber();  // the tool changes the cursor at the next move, without a press
    test::Hover(&c.view, {641, 322});
    EXPECT_EQ(c.view.cursor().hotSpot(), QPoint(RUBBER_HOT_X, RUBBER_HOT_Y));

    test::Hover(&c.view, {0, 100});
    EXPECT_EQ(test::PaneText(c.view), kDisableOperation);
    EXPECT_EQ(c.view.cursor().shape(), Qt::ArrowCursor);
    test::Hover(&c.view, {650, 100});
    EXPECT_EQ(test::PaneText(c.view), kDisableOperation);
}

TEST(PictomaView, ToolCursorsAreOpaqueAtTheirHotSpots) {
    const QCursor cursors[] = {PenCursor(), RubberCursor()};
    for (const QCursor& cursor : cursors) {
        const QImage img = cursor.pixmap().toImage();
        ASSERT_EQ(img.size(), QSize(32, 32));
        EXPECT_EQ(qAlpha(img.pixel(cursor.hotSpot())), 255);
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    }
}

TEST(PictomaView, CommandsFollowTheActivePane) {
    test::QuietHost host;
    CPictomaDoc doc(host);
    CPictomaView canvas(doc);
    CBmpPreview preview(doc);
    test::SetPicture(doc, 64, 64);
    CommandRouter router;

    router.SetActiveView(&canvas);
    for (CommandId id : {cmd::kFilePrint, cmd::kFilePrintDirect, cmd::kFilePrintPreview})
        EXPECT_TRUE(router.Query(id).enabled) << id;
    EXPECT_FALSE(router.Query(cmd::kEditResize).enabled);
    EXPECT_FALSE(router.Query(cmd::kEditCrop).enabled);
    EXPECT_TRUE(router.Query(cmd::kFileSave).enabled);  // the document's, on either route

    router.SetActiveView(&preview);
    EXPECT_FALSE(router.Query(cmd::kFilePrint).enabled);
    EXPECT_TRUE(router.Query(cmd::kEditResize).enabled);
    EXPECT_FALSE(router.Query(cmd::kEditCrop).enabled);  // no selection yet
    EXPECT_EQ(router.Query(cmd::kIndicatorPane).text, "Select: Width=0,Height=0");
    EXPECT_TRUE(router.Query(cmd::kFileSave).enabled);
}

TEST(PictomaView, PrintsWhatItDrawsThroughTheRoute) {
    Canvas c(16, 8, {{0, 0}});
    const std::filesystem::path pdf =
        std::filesystem::temp_directory_path() /
        ("pictoma_canvas_print_" + std::to_string(QCoreApplication::applicationPid()) + ".pdf");
    std::filesystem::remove(pdf);
    bool accept = false;
    int previews = 0;
    c.view.SetPrintDialogs(
        [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            return accept;
        },
        [&](QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
            ++previews;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            paint(&printer);
        });
    CommandRouter router;
    router.SetActiveView(&c.view);

    EXPECT_TRUE(router.Dispatch(cmd::kFilePrint));  // the dialog is cancelled: nothing printed
    EXPECT_FALSE(std::filesystem::exists(pdf));

    accept = true;
    EXPECT_TRUE(router.Dispatch(cmd::kFilePrint));
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::ifstream in(pdf, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    in.close();
    std::filesystem::remove(pdf);

    EXPECT_TRUE(router.Dispatch(cmd::kFilePrintPreview));
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(std::filesystem::exists(pdf));
    std::filesystem::remove(pdf);
    EXPECT_TRUE(c.host.messages.empty());
}

TEST(PictomaView, TakesTheFocusOnAClick) {
    test::QuietHost host;
    CPictomaDoc doc(host);
    QWidget window;
    auto* preview = new CBmpPreview(doc, &window);
    auto* canvas = new CPictomaView(doc, &window);
    preview->setGeometry(0, 0, 200, 200);
    canvas->setGeometry(200, 0, 300, 200);
    test::SetPicture(doc, 64, 64);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(canvas->hasFocus());
    QTest::mouseClick(preview->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(preview->hasFocus());
    canvas->SetFocus();
    EXPECT_TRUE(canvas->hasFocus());
}

// At every zoom level the frame, grid and squares scale with the cell, and the mouse maps to the
// pixel under it; printing stays at the normal size.
TEST(PictomaView, EveryZoomLevelDrawsAndMapsInProportion) {
    for (int cell : geometry::kCanvasCellSizes) {
        SCOPED_TRACE(cell);
        Canvas c(20, 10, {{2, 1}});
        c.view.SetCellSize(cell);
        ASSERT_EQ(c.view.CellSize(), cell);
        const geometry::CanvasScale scale{cell};
        EXPECT_EQ(c.view.minimumSize(), QSize(scale.Extent(20), scale.Extent(10)));
        c.view.resize(c.view.minimumSize());
        const QImage shown = c.view.grab().toImage();
        const Rect square = scale.Square(2, 1);
        EXPECT_EQ(At(shown, square.left, square.top), Black());
        EXPECT_EQ(At(shown, square.right - 1, square.bottom - 1), Black());
        EXPECT_EQ(At(shown, square.right, square.bottom), White());  // inside the next cell
        EXPECT_EQ(At(shown, scale.GridLine(3), scale.GridLine(1) + 1), Black());  // a grid line
        EXPECT_EQ(At(shown, cell - 2, cell - 2), test::Red());                    // the frame

        const Rect target = scale.Square(7, 4);
        test::Press(&c.view, {target.left + 1, target.top + 1});
        test::Release(&c.view, {target.left + 1, target.top + 1});
        EXPECT_TRUE(test::DocBlack(c.doc, 7, 4));
        EXPECT_FALSE(test::DocBlack(c.doc, 6, 4));
        // What is printed does not zoom.
        const QImage printed = c.Render();
        EXPECT_EQ(At(printed, 5 * 7 + 7, 5 * 4 + 7), Black());
    }
}

TEST(PictomaView, PenLineRectangleAndFillWithBothButtons) {
    Canvas c(16, 8);
    const auto at = [](int x, int y) { return QPoint(5 * x + 7, 5 * y + 7); };
    c.doc.OnToolLine();
    test::Press(&c.view, at(0, 0));
    test::Drag(&c.view, at(6, 3));
    EXPECT_FALSE(test::DocBlack(c.doc, 6, 3));  // only a preview while dragging
    test::Release(&c.view, at(6, 3));
    EXPECT_TRUE(test::DocBlack(c.doc, 0, 0));
    EXPECT_TRUE(test::DocBlack(c.doc, 6, 3));
    EXPECT_EQ(c.doc.History().UndoKind(), EditKind::Line);

    c.doc.OnToolFill();
    QTest::mouseClick(&c.view, Qt::LeftButton, {}, at(10, 7));  // the white below the line
    EXPECT_TRUE(test::DocBlack(c.doc, 15, 7));
    EXPECT_TRUE(test::DocBlack(c.doc, 15, 0));  // all the white is one area, around the line
    c.doc.OnToolRectangle();
    QTest::mousePress(&c.view, Qt::RightButton, {}, at(1, 1));
    QTest::mouseRelease(&c.view, Qt::RightButton, {}, at(4, 5));
    EXPECT_FALSE(test::DocBlack(c.doc, 1, 1));  // the right button draws white
    EXPECT_FALSE(test::DocBlack(c.doc, 4, 5));
    EXPECT_TRUE(test::DocBlack(c.doc, 2, 2));  // the inside is left alone
    c.doc.OnEditUndo();
    EXPECT_TRUE(test::DocBlack(c.doc, 1, 1));

    // The pen draws white with the right button too; the rubber only with the left.
    c.doc.OnToolPen();
    QTest::mousePress(&c.view, Qt::RightButton, {}, at(15, 7));
    QTest::mouseRelease(&c.view, Qt::RightButton, {}, at(15, 7));
    EXPECT_FALSE(test::DocBlack(c.doc, 15, 7));
    EXPECT_EQ(c.doc.History().UndoKind(), EditKind::RubberStroke);
    c.doc.OnToolRubber();
    QTest::mousePress(&c.view, Qt::RightButton, {}, at(15, 0));
    QTest::mouseRelease(&c.view, Qt::RightButton, {}, at(15, 0));
    EXPECT_TRUE(test::DocBlack(c.doc, 15, 0));
}

TEST(PictomaView, ToolLettersWithoutCtrlChooseTheTool) {
    Canvas c(16, 8);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        DrawTool tool;  // the tool after the key
    } cases[] = {
        {Qt::Key_L, Qt::NoModifier, DrawTool::Line},
        {Qt::Key_R, Qt::NoModifier, DrawTool::Rectangle},
        {Qt::Key_R, Qt::ControlModifier, DrawTool::Rectangle},  // Ctrl+R is Resize, not a tool
        {Qt::Key_F, Qt::ShiftModifier, DrawTool::Fill},
        {Qt::Key_E, Qt::NoModifier, DrawTool::Rubber},
        {Qt::Key_P, Qt::AltModifier, DrawTool::Rubber},
        {Qt::Key_P, Qt::NoModifier, DrawTool::Pen},
        {Qt::Key_S, Qt::NoModifier, DrawTool::Select},
        {Qt::Key_T, Qt::NoModifier, DrawTool::Text},
        {Qt::Key_T, Qt::ControlModifier, DrawTool::Text},  // Ctrl+T is Export
        {Qt::Key_P, Qt::NoModifier, DrawTool::Pen},
    };
    for (const auto& k : cases) {
        QTest::keyClick(&c.view, k.key, k.modifiers);
        EXPECT_EQ(c.doc.Tool(), k.tool)
            << QKeySequence(int(k.modifiers) | k.key).toString().toStdString();
    }
}

// The middle of pixel (x, y)'s cell at the normal size.
QPoint CellOf(int x, int y) {
    return {5 * x + 7, 5 * y + 7};
}

TEST(PictomaView, SelectToolDragsASelectionMovesItAndCropsToIt) {
    Canvas c(32, 8, {{3, 2}, {4, 2}, {20, 5}});
    CommandRouter router;
    router.SetActiveView(&c.view);
    c.doc.OnToolSelect();
    EXPECT_FALSE(router.Query(cmd::kEditCrop).enabled);

    // A drag selects, and the status pane tells the size while it goes on.
    test::Press(&c.view, CellOf(2, 1));
    test::Drag(&c.view, CellOf(5, 3));
    EXPECT_EQ(router.Query(cmd::kIndicatorPane).text, "Select: Width=4,Height=3");
    test::Release(&c.view, CellOf(5, 3));
    ASSERT_TRUE(c.doc.Selection());
    EXPECT_EQ(*c.doc.Selection(), (Rect{2, 1, 6, 4}));
    EXPECT_EQ(router.Query(cmd::kIndicatorPane).text, "X=5 , y=3");

    // The outline runs dashed on the grid lines around it, outside the black squares.
    const QImage img = c.Render();
    int black = 0, white = 0;
    for (int vx = 5 * 3 + 5; vx < 5 * 6 + 5; ++vx)
        (At(img, vx, 5 * 1 + 5) == Black() ? black : white) += 1;
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);

    // A drag inside moves its pixels; arrows nudge them; nothing lands before Enter.
    test::Press(&c.view, CellOf(3, 2));
    test::Drag(&c.view, CellOf(4, 2));
    test::Release(&c.view, CellOf(4, 2));
    QTest::keyClick(&c.view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&c.view, Qt::Key_Down);
    ASSERT_TRUE(c.doc.Floating());
    EXPECT_TRUE(c.doc.GetPicture().Black(3, 2));
    EXPECT_TRUE(c.doc.ShownPicture().Black(12, 3));
    EXPECT_FALSE(c.doc.ShownPicture().Black(3, 2));
    QTest::keyClick(&c.view, Qt::Key_Return);
    EXPECT_FALSE(c.doc.Floating());
    EXPECT_TRUE(c.doc.GetPicture().Black(12, 3) && c.doc.GetPicture().Black(13, 3));
    EXPECT_FALSE(c.doc.GetPicture().Black(3, 2));
    EXPECT_EQ(*c.doc.Selection(), (Rect{11, 2, 15, 5}));

    // Crop from the canvas keeps the whole byte columns across the selection and its rows.
    EXPECT_TRUE(router.Query(cmd::kEditCrop).enabled);
    EXPECT_TRUE(router.Dispatch(cmd::kEditCrop));
    EXPECT_EQ(c.doc.GetPicture().width, 8);
    EXPECT_EQ(c.doc.GetPicture().height, 3);
    EXPECT_TRUE(c.doc.GetPicture().Black(12 - 8, 1));
    EXPECT_EQ(c.doc.History().UndoKind(), EditKind::Crop);
    EXPECT_FALSE(c.doc.Selection());

    // Escape deselects; a click outside a selection selects nothing.
    c.doc.OnEditSelectAll();
    QTest::keyClick(&c.view, Qt::Key_Escape);
    EXPECT_FALSE(c.doc.Selection());
    test::Press(&c.view, CellOf(1, 1));
    test::Release(&c.view, CellOf(1, 1));
    EXPECT_FALSE(c.doc.Selection());
}

TEST(PictomaView, TextToolTypesFloatingInkThatLandsClippedAtTheEdge) {
    Canvas c(20, 20);
    for (int y = 0; y < 20; ++y)  // the right half black, so that white text shows there
        for (int x = 10; x < 20; ++x)
            c.doc.SetPixel(x, y, true);
    const Picture start = c.doc.GetPicture();
    QTest::keyClick(&c.view, Qt::Key_T);
    ASSERT_EQ(c.doc.Tool(), DrawTool::Text);

    // Left button: black ink, floating where the text box starts at the clicked pixel.
    test::Press(&c.view, CellOf(1, 2));
    test::Release(&c.view, CellOf(1, 2));
    QTest::keyClicks(&c.view, QStringLiteral("Hi"));
    const TextMask hi = RenderText("Hi", c.view.GetTextFont());
    ASSERT_TRUE(c.doc.Floating());
    EXPECT_EQ(c.doc.Floating()->kind, EditKind::Text);
    EXPECT_EQ(c.doc.Floating()->at, (PixelPoint{1 - hi.originX, 2 - hi.originY}));
    EXPECT_EQ(c.doc.Floating()->mask, hi.mask);
    EXPECT_EQ(c.doc.GetPicture(), start);  // only shown until it lands
    QTest::keyClick(&c.view, Qt::Key_Backspace);
    const TextMask h = RenderText("H", c.view.GetTextFont());
    EXPECT_EQ(c.doc.Floating()->mask, h.mask);
    QTest::keyClick(&c.view, Qt::Key_Return);
    EXPECT_FALSE(c.doc.Floating());
    EXPECT_EQ(c.doc.History().UndoKind(), EditKind::Text);

    // Where the mask has ink the picture is black; elsewhere it is as it was.
    const Picture& landed = c.doc.GetPicture();
    int ink = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inked = h.mask.Black(x - 1 + h.originX, y - 2 + h.originY);
            ink += inked;
            EXPECT_EQ(landed.Black(x, y), inked || start.Black(x, y)) << x << "," << y;
        }
    EXPECT_GT(ink, 0);

    // Right button: white ink; a text running off the right edge lands only what is on it.
    c.doc.OnEditUndo();
    test::SendMouse(&c.view, QEvent::MouseButtonPress, CellOf(15, 0), Qt::RightButton,
                    Qt::RightButton);
    test::SendMouse(&c.view, QEvent::MouseButtonRelease, CellOf(15, 0), Qt::RightButton,
                    Qt::NoButton);
    QTest::keyClicks(&c.view, QStringLiteral("WW"));
    const TextMask ww = RenderText("WW", c.view.GetTextFont());
    ASSERT_GT(15 - ww.originX + ww.mask.width, 20);
    QTest::keyClick(&c.view, Qt::Key_Return);
    const Picture& white = c.doc.GetPicture();
    EXPECT_EQ(white.width, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            EXPECT_EQ(white.Black(x, y), !ww.mask.Black(x - 15 + ww.originX, y + ww.originY))
                << x << "," << y;
}

}  // namespace
}  // namespace pictoma
