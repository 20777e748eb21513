/*
 * Tests the main window through a real CPictomaApp. Each test starts the program with Start, which
 * runs InitInstance and waits for the frame to become active. The test then presses keys, triggers
 * actions or clicks panes, and reads back menus, actions, status panes and the document. Press
 * sends a key to the focused widget and then calls UpdateCommandUi, because enabled and checked
 * states are read right after. Tests that call trigger() directly refresh those states themselves.
 * Command ids are compared as the integers kept in each QAction's data, and a second CPictomaApp
 * built within a test shows which choices carry over to the next start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QStatusBar>
#include <QTest>

#include "AboutBox.h"
#include "BmpPreview.h"
#include "MainFrame.h"
#include "PictomaApp.h"
#include "PictomaView.h"
#include "ShellTesting.h"

namespace pictoma {
namespace {

using test::ModalCatcher;
using test::OnNextModal;

// One menu entry as the user sees it: command id (0 for a separator) and text.
using Entry = std::pair<int, QString>;

// Turns a menu's actions into (id, text) pairs so that a whole menu compares with one EXPECT_EQ;
// hidden actions are skipped and separators become (0, empty text).
std::vector<Entry> EntriesOf(const QList<QAction*>& actions) {
    std::vector<Entry> entries;
    for (QAction* a : actions) {
        if (!a->isVisible()) continue;
        // The id comes from the action's data as an int, and data that holds no number gives 0,
        // the same as a separator.
        entries.emplace_back(a->isSeparator() ? 0 : a->data().toInt(),
                             a->isSeparator() ? QString() : a->text());
    }
    return entries;
}

// Fixture that owns one CPictomaApp per test; every helper acts on that app's frame.
class MainFrameTest : public test::ShellTest {
protected:
    // Starts the program on a blank picture with its window active, so that keys reach it.
    CMainFrame& Start(const QStringList& args = {QStringLiteral("pictoma")}) {
        // The default command line holds only the program name, so the program starts on its blank
        // picture.
        EXPECT_TRUE(m_app.InitInstance(args));
        CMainFrame& frame = m_app.Frame();
        frame.activateWindow();
        // If the wait times out, the failure is only recorded and the frame is still returned.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
        return frame;
    }
    // Presses `key` in the frame, then lets the idle update run.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The key goes to the focused widget so that the active pane, or the splitter while it
        // tracks, handles it; the frame takes the key while nothing has focus.
        QWidget* target =
            QApplication::focusWidget() ? QApplication::focusWidget() : &m_app.Frame();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        // States are checked right after the key, so the command UI is refreshed here instead of
        // waiting for the event loop.
        m_app.Frame().UpdateCommandUi();
    }
    // Meaningful only after UpdateCommandUi or the action's own handler has run since the last
    // change.
    bool Enabled(CommandId id) { return m_app.Frame().Action(id)->isEnabled(); }

    CPictomaApp m_app;
};

TEST_F(MainFrameTest, MenuBarHasTheTextsAndIds) {
    CMainFrame& frame = Start();
    // Expected menus in order, each with its visible entries; the text after a tab is the shortcut
    // label shown beside the item.
    const std::vector<std::pair<QString, std::vector<Entry>>> expected = {
        {"File(&F)",
         {{57600, "New(&N)\tCtrl+N"},
          {57601, "Open(&O)...\tCtrl+O"},
          {32797, "Import Picture...(&I)\tCtrl+I"},
          {57603, "Save(&S)\tCtrl+S"},
          {32781, "Export(&E)\tCtrl+T"},
          {0, ""},
          {57616, "Recent files"},
          {0, ""},
          {57665, "Exit(&X)"}}},
        {"Edit(&E)",
         {{57643, "Undo(&U)\tCtrl+Z"},
          {57644, "Redo(&O)\tCtrl+Y"},
          {0, ""},
          {57635, "Cut(&X)\tCtrl+X"},
          {57634, "Copy(&Y)\tCtrl+C"},
          {57637, "Paste(&P)\tCtrl+V"},
          {57632, "De&lete\tDel"},
          {32790, "Invert(&I)"},
          {0, ""},
          {57642, "Select &All\tCtrl+A"},
          {32811, "Deselect(&S)\tCtrl+Shift+A"},
          {0, ""},
          {32772, "Resize(&R)\tCtrl+R"},
          {32773, "Crop(&C)\tCtrl+Shift+X"},
          {0, ""},
          {32775, "Reset(&E)\tCtrl+E"},
          {0, ""},
          {32784, "I&ncrease Threshold"},
          {32785, "&Decrease Threshold"},
          {32786, "Set &Threshold"}}},
        {"Image(&I)",
         {{32800, "Rotate 90° &Clockwise\tCtrl+Shift+R"},
          {32801, "Rotate 90° C&ounterclockwise\tCtrl+Shift+L"},
          {32802, "Rotate &180°\tCtrl+Shift+U"},
          {0, ""},
          {32803, "Flip &Horizontal\tCtrl+Shift+H"},
          {32804, "Flip &Vertical\tCtrl+Shift+V"},
          {0, ""},
          {32805, "Scroll &Left\tAlt+Shift+Left"},
          {32806, "Scroll &Right\tAlt+Shift+Right"},
          {32807, "Scroll &Up\tAlt+Shift+Up"},
          {32808, "Scroll &Down\tAlt+Shift+Down"},
          {0, ""},
          {32814, "&New Picture..."},
          {32815, "Du&plicate Picture"},
          {32816, "D&elete Picture"},
          {32817, "&Move Picture Up"},
          {32818, "Move Picture Do&wn"}}},
        {"View(&V)",
         {{59392, "Toolbar(&T)"},
          {59393, "Statusbar(&S)"},
          {57653, "Splite(&P)"},
          {0, ""},
          {32794, "Zoom &In\tCtrl++"},
          {32795, "Zoom &Out\tCtrl+-"},
          {32796, "&Actual Size\tCtrl+0"},
          {32810, "Zoom to &Fit\tCtrl+9"},
          {32809, "&Grid\tCtrl+G"},
          {32819, "&Picture Strip"}}},
        {"Tool(&T)",
         {{32776, "&Pen"},
          {32778, "&Rubber"},
          {32791, "&Line"},
          {32792, "Rec&tangle"},
          {32793, "&Fill"},
          {32812, "&Select"},
          {32813, "Te&xt"}}},
        {"Help(&H)", {{57664, "About (&A)..."}, {57667, "&Topics"}}},
    };
    const QList<QAction*> menus = frame.menuBar()->actions();
    // ASSERT stops here on a count mismatch because the loop below indexes menus by the expected
    // size.
    ASSERT_EQ(menus.size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(menus[qsizetype(i)]->text(), expected[i].first);
        ASSERT_NE(menus[qsizetype(i)]->menu(), nullptr);
        // The menu title is streamed into the failure message so that a mismatch names its menu.
        EXPECT_EQ(EntriesOf(menus[qsizetype(i)]->menu()->actions()), expected[i].second)
            << expected[i].first.toStdString();
    }
    // The placeholder of the empty recent-file list is greyed; Pen starts checked; the toolbar
    // and status bar items are checked while they show.
    EXPECT_FALSE(frame.Action(57616)->isEnabled());
    // Pen and Rubber are exclusive tools, and at start only Pen is checked.
    EXPECT_TRUE(frame.Action(32776)->isChecked());
    EXPECT_FALSE(frame.Action(32778)->isChecked());
    EXPECT_TRUE(frame.Action(59392)->isChecked());
    EXPECT_TRUE(frame.Action(59393)->isChecked());
}

TEST_F(MainFrameTest, AcceleratorsAreExactlyTheTable) {
    CMainFrame& frame = Start();
    std::vector<std::pair<QString, int>> bound;
    // Gathers every shortcut of every QAction under the frame, whether or not it is in a menu, as
    // portable text with the action's id; an action with two keys adds two pairs.
    for (QAction* a : frame.findChildren<QAction*>())
        for (const QKeySequence& key : a->shortcuts())
            bound.emplace_back(key.toString(QKeySequence::PortableText), a->data().toInt());
    // Some ids have several keys: 57643 is bound to both Ctrl+Z and Alt+Backspace. Others, such as
    // 57607, have keys but no entry in the menu table above.
    std::vector<std::pair<QString, int>> expected = {
        {"Ctrl+N", 57600},       {"Ctrl+O", 57601},         {"Ctrl+S", 57603},
        {"Ctrl+P", 57607},       {"Ctrl+Z", 57643},         {"Ctrl+X", 57635},
        {"Ctrl+C", 57634},       {"Ctrl+V", 57637},         {"Alt+Backspace", 57643},
        {"Shift+Del", 57635},    {"Ctrl+Ins", 57634},       {"Shift+Ins", 57637},
        {"F6", 57680},           {"Shift+F6", 57681},       {"Shift+F1", 57669},
        {"F1", 57670},           {"Ctrl+I", 32797},         {"Ctrl+Y", 57644},
        {"Ctrl+Shift+Z", 57644}, {"Ctrl++", 32794},         {"Ctrl+=", 32794},
        {"Ctrl+-", 32795},       {"Ctrl+0", 32796},         {"Ctrl+R", 32772},
        {"Ctrl+E", 32775},       {"Ctrl+T", 32781},         {"Ctrl+Shift+X", 32773},
        {"Ctrl+G", 32809},       {"Ctrl+9", 32810},         {"Ctrl+Shift+R", 32800},
        {"Ctrl+Shift+L", 32801}, {"Ctrl+Shift+U", 32802},   {"Ctrl+Shift+H", 32803},
        {"Ctrl+Shift+V", 32804}, {"Alt+Shift+Left", 32805}, {"Alt+Shift+Right", 32806},
        {"Alt+Shift+Up", 32807}, {"Alt+Shift+Down", 32808}, {"Del", 57632},
        {"Ctrl+A", 57642},       {"Ctrl+Shift+A", 32811},
    };
    // Both lists are sorted so the comparison ignores the order in which findChildren returns the
    // actions.
    std::sort(bound.begin(), bound.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bound, expected);
    // No key is bound through a separate QShortcut, so the action table is the only source of
    // keys.
    EXPECT_TRUE(frame.findChildren<QShortcut*>().isEmpty());
}

// Every key a menu item shows does what the item does; Ctrl+C copies, whatever pane is active.
TEST_F(MainFrameTest, MenuShortcutLabelsTellTheTruth) {
    // A 64 x 32 bitmap with a diagonal pattern, so that crop, reset and the rotations all change
    // the bytes.
    const QString path =
        WriteBmp(QStringLiteral("p.bmp"), 64, 32, [](int x, int y) { return (x + y) % 3 == 0; });
    CMainFrame& frame = Start({QStringLiteral("pictoma"), path});
    CPictomaDoc& doc = m_app.Document();
    CBmpPreview* preview = frame.Preview();
    // A drag in the preview from (5, 5) to (30, 20) makes the selection that enables Crop (32773).
    preview->OnLButtonDown({5, 5});
    preview->OnMouseMove({30, 20});
    preview->OnLButtonUp();
    frame.UpdateCommandUi();
    // ASSERT because the crop step below depends on the selection existing.
    ASSERT_TRUE(Enabled(32773));
    // The original bytes are the reference for checking that copy, rotating there and back, and
    // opening the dialogs leave the picture as it was.
    const std::vector<std::uint8_t> before = doc.GetPicture().bytes;

    // Ctrl+C copies: the picture stays, the selection too.
    QGuiApplication::clipboard()->clear();
    // The clipboard was cleared just before, so a non-null image afterwards can only come from
    // this copy.
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(doc.GetPicture().bytes, before);
    // The selection end still at x 30 shows that the copy kept the selection.
    EXPECT_EQ(preview->SelectionEnd().x, 30);
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    // Ctrl+Shift+X crops: bytes 0..4 across (40 pixels), rows 0..15.
    Press(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(doc.GetPicture().width, 40);
    EXPECT_EQ(doc.GetPicture().height, 16);
    // Ctrl+E resets to the picture as converted from the file.
    Press(Qt::Key_E, Qt::ControlModifier);
    // Reset restores the width of 64 after the crop cut it to 40; the rotations below check the
    // rest of the picture.
    EXPECT_EQ(doc.GetPicture().width, 64);
    // Ctrl+Shift+R turns it a quarter clockwise; Ctrl+Shift+L turns it back.
    Press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    // A quarter turn swaps the sides, so 64 x 32 becomes 32 x 64.
    EXPECT_EQ(doc.GetPicture().width, 32);
    EXPECT_EQ(doc.GetPicture().height, 64);
    Press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    // Turning back must give the original bytes exactly, not only the original size.
    EXPECT_EQ(doc.GetPicture().bytes, before);
    // Ctrl+R and Ctrl+T open the Resize and Export dialogs.
    for (const auto& [key, dialog] : {std::pair{Qt::Key_R, "pictoma::CBmpSizeDlg"},
                                      std::pair{Qt::Key_T, "pictoma::CExportDlg"}}) {
        // A dialog from the previous round may have left another window active, and the frame gets
        // the key only once it is active again.
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        // The catcher's list must hold just this dialog's class name: one modal dialog, of the
        // expected class.
        ModalCatcher catcher;
        Press(key, Qt::ControlModifier);
        EXPECT_EQ(catcher.Caught(), QStringList{dialog});
    }
    // The dialogs were only opened and closed, so the picture is unchanged.
    EXPECT_EQ(doc.GetPicture().bytes, before);
}

// Ctrl+9 picks the largest zoom at which the whole picture shows in the canvas pane.
TEST_F(MainFrameTest, ZoomToFitShowsTheWholePictureAsLargeAsItCan) {
    const QString path = WriteBmp(QStringLiteral("z.bmp"), 32, 16);
    CMainFrame& frame = Start({QStringLiteral("pictoma"), path});
    CPictomaView* canvas = frame.Canvas();
    // For each square pane size, the chosen cell must be the largest in kCanvasCellSizes whose
    // extent for 32 pixels still fits.
    for (const int side : {120, 300, 900}) {
        // The space is set by resizing the canvas's parent, not the canvas itself.
        canvas->parentWidget()->resize(side, side);
        Press(Qt::Key_9, Qt::ControlModifier);
        const int cell = canvas->CellSize();
        // Only the 32-pixel width is measured because the picture is 32 x 16, so the width is its
        // longer side.
        const auto fits = [&](int c) { return geometry::CanvasScale{c}.Extent(32) <= side; };
        SCOPED_TRACE(side);
        // When even the smallest cell is too large for the pane, that smallest cell is accepted.
        EXPECT_TRUE(fits(cell) || cell == geometry::kCanvasCellSizes[0]);
        // No listed cell larger than the chosen one may fit; the whole list is scanned, so its
        // order does not matter.
        for (int larger : geometry::kCanvasCellSizes)
            if (larger > cell) EXPECT_FALSE(fits(larger)) << larger;
    }
}

// Ctrl+G hides the canvas's grid and shows it again; the choice is remembered for the next start.
TEST_F(MainFrameTest, GridTogglesAndIsRemembered) {
    CMainFrame& frame = Start();
    ASSERT_TRUE(frame.Canvas()->GridShown());
    EXPECT_TRUE(frame.Action(32809)->isChecked());
    Press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_FALSE(frame.Canvas()->GridShown());
    EXPECT_FALSE(frame.Action(32809)->isChecked());
    {
        // A second app built while the first still lives reads the choice at its start-up, so the
        // hidden grid was stored when it was toggled, not only at exit.
        CPictomaApp again;
        ASSERT_TRUE(again.InitInstance({QStringLiteral("pictoma")}));
        EXPECT_FALSE(again.Frame().Canvas()->GridShown());
    }
    Press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(frame.Canvas()->GridShown());
}

// The strip of pictures shows beside the preview only while the document holds several pictures;
// View > Picture Strip hides it, and that choice is remembered.
TEST_F(MainFrameTest, PictureStripShowsForASheetAndViewHidesIt) {
    CMainFrame& frame = Start();
    // Preview geometry with no strip, compared at the end to show that the strip leaves no trace.
    const QRect previewAlone = frame.Preview()->geometry();
    EXPECT_FALSE(frame.StripDock()->isVisible());
    EXPECT_FALSE(Enabled(32816));  // the only picture cannot be deleted

    frame.Action(32815)->trigger();  // Duplicate
    // The strip dock and the command states are read only after the command UI has been refreshed.
    frame.UpdateCommandUi();
    EXPECT_EQ(m_app.Document().Pictures().size(), 2u);
    EXPECT_TRUE(frame.StripDock()->isVisible());
    EXPECT_EQ(frame.Strip()->count(), 2);
    EXPECT_TRUE(frame.Action(32819)->isChecked());
    EXPECT_TRUE(Enabled(32816));
    EXPECT_TRUE(Enabled(32817));
    // Move Up on and Move Down off: after Duplicate, the current picture is the second of the two.
    EXPECT_FALSE(Enabled(32818));

    frame.Action(32819)->trigger();  // View > Picture Strip off
    EXPECT_FALSE(frame.StripDock()->isVisible());
    {
        // The fresh app also needs a second picture before the strip could show; it stays hidden
        // because the off choice was stored.
        CPictomaApp again;
        ASSERT_TRUE(again.InitInstance({QStringLiteral("pictoma")}));
        again.Frame().Action(32815)->trigger();
        again.Frame().UpdateCommandUi();
        EXPECT_FALSE(again.Frame().StripDock()->isVisible());
        EXPECT_FALSE(again.Frame().Action(32819)->isChecked());
    }
    // Switching the strip back on shows it at once, since the document still holds two pictures.
    frame.Action(32819)->trigger();
    EXPECT_TRUE(frame.StripDock()->isVisible());

    // Back to one picture: the window is as it always was.
    frame.Action(32816)->trigger();
    // Deleting brings the count back to one, so the strip hides even though the View choice is
    // still on.
    frame.UpdateCommandUi();
    EXPECT_FALSE(frame.StripDock()->isVisible());
    // Layout changes from hiding the dock are applied through posted events, so those events are
    // processed before the geometry is compared.
    QApplication::processEvents();
    EXPECT_EQ(frame.Preview()->geometry(), previewAlone);
}

TEST_F(MainFrameTest, CommandsFollowTheActivePane) {
    CMainFrame& frame = Start();
    // Counts the canvas's print-dialog calls; the callback does nothing else and answers false,
    // and the second callback is left empty.
    int printDialogs = 0;
    frame.Canvas()->SetPrintDialogs(
        [&](QPrinter&) {
            ++printDialogs;
            return false;
        },
        {});

    // At start-up the preview is active: Resize is offered, Crop waits for a selection, and
    // printing belongs to the canvas.
    EXPECT_TRUE(Enabled(32772));
    EXPECT_FALSE(Enabled(32773));
    EXPECT_EQ(frame.IndicatorPane()->text(), "Select: Width=0,Height=0");
    Press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printDialogs, 0);

    // F6 and Shift+F6 cycle focus through the panes, and with two panes each press switches to the
    // other one.
    Press(Qt::Key_F6);
    EXPECT_TRUE(frame.Canvas()->hasFocus());
    EXPECT_FALSE(Enabled(32772));
    EXPECT_FALSE(Enabled(32773));
    // The indicator pane follows the active pane: the preview shows the selection size and the
    // canvas shows the cursor position.
    EXPECT_EQ(frame.IndicatorPane()->text(), "X=0 , y=0");
    EXPECT_TRUE(Enabled(57603));  // the document's commands stay on the route
    Press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printDialogs, 1);

    Press(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(frame.Preview()->hasFocus());
    EXPECT_TRUE(Enabled(32772));
    // A second Shift+F6 switches back from the preview to the canvas, where Resize is off again.
    Press(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_FALSE(Enabled(32772));

    // An opened picture gives the preview the focus, from whatever pane had it.
    ASSERT_TRUE(frame.Canvas()->hasFocus());
    // The canvas has focus here, so this checks that opening a file moves focus to the preview
    // rather than just keeping it where it is.
    ASSERT_TRUE(m_app.OpenDocumentFile(WriteBmp(QStringLiteral("focus.bmp"), 16, 8)));
    EXPECT_TRUE(frame.Preview()->hasFocus());
    Press(Qt::Key_F6);  // back to the canvas
    // The second F6 goes back to the preview, where Resize is on again.
    Press(Qt::Key_F6);
    EXPECT_TRUE(Enabled(32772));

    // A click into a pane makes it active (this one lands right of the 64 x 64 picture).
    QTest::mouseClick(frame.Canvas(), Qt::LeftButton, {}, QPoint(400, 10));
    frame.UpdateCommandUi();
    EXPECT_FALSE(Enabled(32772));
    EXPECT_EQ(frame.IndicatorPane()->text(), "Disable operation");
    // The click goes to the preview's viewport, the inner widget of the scroll area, which is the
    // one that receives mouse events.
    QTest::mouseClick(frame.Preview()->viewport(), Qt::LeftButton, {}, QPoint(150, 150));
    frame.UpdateCommandUi();
    EXPECT_TRUE(Enabled(32772));
}

TEST_F(MainFrameTest, ToolbarButtonsInOrderWithIconsAndTips) {
    CMainFrame& frame = Start();
    // Toolbar ids in order, with 0 marking a separator as in EntriesOf.
    const std::vector<int> expected = {57600, 57601, 32797, 57603, 32781, 0,     32786, 32784,
                                       32785, 32773, 32772, 32775, 0,     32776, 32778, 32791,
                                       32792, 32793, 32812, 32813, 0,     57664};
    std::vector<int> ids;
    for (QAction* a : frame.ToolBar()->actions()) {
        // The id is pushed before the separator check so that separators keep their place in the
        // order.
        ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
        if (a->isSeparator()) continue;
        // Each icon must offer exactly one size, 16 x 15, which matches the toolbar's icon size
        // checked below.
        EXPECT_EQ(a->icon().availableSizes(), QList<QSize>{QSize(16, 15)}) << ids.back();
        EXPECT_FALSE(a->toolTip().isEmpty()) << ids.back();
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(frame.ToolBar()->iconSize(), QSize(16, 15));

    // Tips are compared exactly, including their leading and trailing spaces and their spelling.
    EXPECT_EQ(frame.Action(32781)->toolTip(), " export source code");
    EXPECT_EQ(frame.Action(32781)->statusTip(), "Export souce code for c or basic");
    EXPECT_EQ(frame.Action(32773)->toolTip(), "Crop bmp");
    EXPECT_EQ(frame.Action(32773)->statusTip(), "Crop the bmp and select part of it ");
    EXPECT_EQ(frame.Action(32784)->statusTip(), "Increase Threshold ");
    EXPECT_EQ(frame.Action(57665)->statusTip(), "Exit application and prompt to save document");
    EXPECT_EQ(frame.IdlePane()->text(), "press F1 if need help");
    EXPECT_FALSE(frame.windowIcon().isNull());

    // Without a file the threshold buttons are greyed; the tools are exclusive.
    EXPECT_FALSE(Enabled(32784));
    EXPECT_FALSE(Enabled(32786));
    // Triggering Rubber unchecks Pen and turns off the document's pen mode.
    frame.Action(32778)->trigger();
    EXPECT_FALSE(m_app.Document().IsPen());
    EXPECT_FALSE(frame.Action(32776)->isChecked());
    EXPECT_TRUE(frame.Action(32778)->isChecked());
}

TEST_F(MainFrameTest, ToolbarAndStatusBarShowAndHide) {
    CMainFrame& frame = Start();
    // Each toggle changes both the bar's visibility and the action's check mark.
    frame.Action(59392)->trigger();
    EXPECT_TRUE(frame.ToolBar()->isHidden());
    EXPECT_FALSE(frame.Action(59392)->isChecked());
    frame.Action(59393)->trigger();
    EXPECT_TRUE(frame.statusBar()->isHidden());
    EXPECT_FALSE(frame.Action(59393)->isChecked());
    // The views go on as before: the pane's text is still kept up to date, just not seen.
    EXPECT_EQ(frame.IndicatorPane()->text(), "Select: Width=0,Height=0");

    frame.Action(59392)->trigger();
    frame.Action(59393)->trigger();
    EXPECT_FALSE(frame.ToolBar()->isHidden());
    EXPECT_TRUE(frame.Action(59392)->isChecked());
    EXPECT_FALSE(frame.statusBar()->isHidden());
    EXPECT_TRUE(frame.Action(59393)->isChecked());
}

TEST_F(MainFrameTest, SplitMovesTheBarByKeys) {
    CMainFrame& frame = Start();
    // The first pane's width, which the later steps count from.
    const int start = frame.Splitter()->sizes()[0];
    EXPECT_EQ(start, 200);

    // Split starts keyboard tracking of the splitter bar: the arrow keys move it, Escape puts it
    // back and Return keeps the new place.
    frame.Action(57653)->trigger();
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    // Two Right presses moved the bar by 16, which is 8 per press.
    EXPECT_EQ(frame.Splitter()->sizes()[0], start + 16);
    Press(Qt::Key_Escape);
    EXPECT_EQ(frame.Splitter()->sizes()[0], start);

    frame.Action(57653)->trigger();
    Press(Qt::Key_Left);
    Press(Qt::Key_Left, Qt::ControlModifier);
    Press(Qt::Key_Return);
    // The end is 9 left of the start. With a plain press moving 8, as Right did above, the Ctrl
    // press moved 1.
    EXPECT_EQ(frame.Splitter()->sizes()[0], start - 9);
    Press(Qt::Key_Right);  // tracking has ended
    EXPECT_EQ(frame.Splitter()->sizes()[0], start - 9);
}

TEST_F(MainFrameTest, TopicsOpensTheReadmeOfTheCurrentDirectory) {
    CMainFrame& frame = Start();
    QList<QUrl> opened;
    bool canOpen = true;
    // Replacing the opener means no desktop program starts; the opener records each URL and
    // answers with canOpen.
    frame.SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return canOpen;
    });

    // The readme is created in the files directory, which is made the current directory because
    // Topics looks there first.
    ASSERT_TRUE(QDir::setCurrent(m_filesDir.path()));
    QFile readme(m_filesDir.filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.close();
    // The menu action and F1 must both open the same readme, which gives two equal entries.
    frame.Action(57667)->trigger();
    Press(Qt::Key_F1);
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(readme.fileName()),
                                   QUrl::fromLocalFile(readme.fileName())}));

    // Started elsewhere, the program falls back on the copy beside it.
    readme.remove();
    opened.clear();
    // With no readme in the current directory, Topics opens the path beside the application binary
    // instead.
    frame.Action(57667)->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath())
                                                 .absoluteFilePath(QStringLiteral("readme.txt"))));

    // A failure to start the desktop's program is reported.
    canOpen = false;
    QString message;
    OnNextModal<QMessageBox>([&](QMessageBox& box) {
        message = box.text();
        EXPECT_EQ(box.windowTitle(), "Pictoma");
        box.accept();
    });
    frame.Action(57667)->trigger();
    EXPECT_TRUE(message.startsWith("Cannot open \"")) << message.toStdString();
}

#ifndef _WIN32
// The desktop's opener that starts but finds no program (xdg-open exits with a failure) is told
// too, a moment later.
TEST_F(MainFrameTest, TopicsSaysSoWhenTheDesktopHasNoViewer) {
    CMainFrame& frame = Start();
    // A stand-alone xdg-open script that prints an error and exits with status 3.
    const QString opener = m_filesDir.filePath(QStringLiteral("xdg-open"));
    {
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n");
    }
    // The owner-execute bit is needed for the script to be started.
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the files directory, so this script is the xdg-open that is found; the old
    // PATH is restored after the wait.
    qputenv("PATH", QFile::encodeName(m_filesDir.path()));
    QString message;
    OnNextModal<QMessageBox>([&](QMessageBox& box) {
        message = box.text();
        box.accept();
    });
    // The call returns true because the process starts; its failure is known only once the process
    // exits.
    EXPECT_TRUE(frame.OpenWithDesktop(QUrl::fromLocalFile(m_filesDir.filePath("readme.txt"))));
    // Waits up to 10 seconds with the event loop running, so the queued box handler can run once
    // the exit is noticed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 10000));
    qputenv("PATH", path);
    EXPECT_TRUE(message.endsWith("no program to show it could be started."))
        << message.toStdString();
}
#endif

TEST_F(MainFrameTest, AboutBoxShowsNameAndVersion) {
    CMainFrame& frame = Start();
    bool shown = false;
    // The handler runs only if the about box appears as the active modal widget; otherwise shown
    // stays false.
    OnNextModal<CAboutBox>([&](CAboutBox& box) {
        shown = true;
        EXPECT_EQ(box.windowTitle(), "About Pictoma");
        EXPECT_EQ(box.VersionLabel()->text(), "Pictoma version 1.0 ");
        EXPECT_FALSE(box.CopyrightLabel()->text().isEmpty());
        EXPECT_FALSE(box.IconLabel()->pixmap().isNull());
        box.OkButton()->click();
    });
    frame.Action(57664)->trigger();
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace pictoma
