/*
 * Tests CPictomaApp's handling of documents. It covers opening bitmaps, source text, sheets and
 * other pictures; the recent-file list in the settings store; dropping, pasting, exporting and
 * exiting; and the prompt about unsaved changes. The file, import and frames askers are replaced
 * by lambdas so no file dialog shows. Message boxes are answered through OnNextModal, queued
 * before the call that shows them, or through a polling timer. ExpectMessage keeps the next box's
 * text in m_message for the checks that follow, and a second CPictomaApp in the same test reads
 * what the first one stored.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <QApplication>
#include <QSettings>
#include <QTimer>

#include "BmpSizeDlg.h"
#include "ExportDlg.h"
#include "IconSource.h"
#include "ImportDlg.h"
#include "MainFrame.h"
#include "PictomaApp.h"
#ifdef PICTOMA_TEST_FRAME_FILES
#include "FrameFiles.h"
#endif
#include "ShellTesting.h"
#include "SourceReader.h"

namespace pictoma {
namespace {

using test::ModalCatcher;

// Counts black pixels along row 0 only; the ramp pictures used here are the same in every row, so
// one row is enough.
int BlackColumnsOf(const Picture& p) {
    int n = 0;
    for (int x = 0; x < p.width; ++x)
        n += p.Black(x, 0);
    return n;
}
using test::OnNextModal;
using test::ShownTitle;

class PictomaAppTest : public test::ShellTest {
protected:
    // Closes the next message box; its text lands in m_message.
    void ExpectMessage() {
        // The handler is queued before the call that shows the box; if no box appears, m_message
        // stays as it was.
        OnNextModal<QMessageBox>([this](QMessageBox& box) {
            m_message = box.text();
            box.accept();
        });
    }
    QString m_message;
};

TEST_F(PictomaAppTest, TitleIsUntitledThenTheFilesName) {
    const QString path = WriteBmp(QStringLiteral("face.bmp"), 20, 10);
    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));
    CMainFrame& frame = app.Frame();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(ShownTitle(frame), "无标题 - Pictoma");
    EXPECT_EQ(app.Document().GetPicture().width, 64);

    ASSERT_TRUE(app.OpenDocumentFile(path));
    EXPECT_EQ(ShownTitle(frame), "face.bmp - Pictoma");
    EXPECT_EQ(app.Document().BmpFile(), path.toStdString());
    EXPECT_EQ(app.Document().GetPicture().width, 20);

    // A file that cannot be read is reported and changes nothing.
    ExpectMessage();
    // The failed open returns false and names the file, and the title and the one-entry recent
    // list from face.bmp stay as they were.
    EXPECT_FALSE(app.OpenDocumentFile(m_filesDir.filePath(QStringLiteral("missing.bmp"))));
    EXPECT_TRUE(m_message.contains("missing.bmp")) << m_message.toStdString();
    EXPECT_EQ(ShownTitle(frame), "face.bmp - Pictoma");
    EXPECT_EQ(app.RecentFiles().Files().size(), 1u);

    // New asks for the size; even after Cancel the document is new and untitled.
    OnNextModal<CBmpSizeDlg>([](CBmpSizeDlg& dlg) { dlg.CancelButton()->click(); });
    // Cancel leaves the picture itself 20 wide even though the title turns untitled.
    frame.Action(57600)->trigger();
    EXPECT_EQ(ShownTitle(frame), "无标题 - Pictoma");
    EXPECT_EQ(app.Document().GetPicture().width, 20);
}

TEST_F(PictomaAppTest, FileOpenOffersBitmapsThenAllFiles) {
    const QString path = WriteBmp(QStringLiteral("a.bmp"), 16, 8);
    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));

    QStringList filters;
    // Rejecting the dialog makes AskOpenFileWithDialog return nullopt; the filters are captured
    // before that happens.
    OnNextModal<QFileDialog>([&](QFileDialog& dlg) {
        filters = dlg.nameFilters();
        EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFile);
        dlg.reject();
    });
    EXPECT_EQ(CPictomaApp::AskOpenFileWithDialog(&app.Frame()), std::nullopt);
    // Four filters in all: three fixed ones in this order, then a picture filter that is checked
    // only for its start and for png.
    ASSERT_EQ(filters.size(), 4);
    EXPECT_EQ(filters.mid(0, 3), (QStringList{"Pictom file(*.bmp)", "所有文件 (*.*)",
                                              "Source text (*.txt *.c *.h *.bas)"}));
    EXPECT_TRUE(filters[3].startsWith("Pictures (") && filters[3].contains("*.png"))
        << filters[3].toStdString();

    // With the asker replaced, File > Open opens the returned path without a dialog.
    app.SetOpenFileAsker([&](QWidget*) { return std::optional<QString>(path); });
    app.Frame().Action(57601)->trigger();
    EXPECT_EQ(ShownTitle(app.Frame()), "a.bmp - Pictoma");
    // An empty answer from the asker leaves the document on a.bmp.
    app.SetOpenFileAsker([](QWidget*) { return std::optional<QString>(); });
    app.Frame().Action(57601)->trigger();
    EXPECT_EQ(app.Document().BmpFile(), path.toStdString());
}

TEST_F(PictomaAppTest, RecentFilesAreKeptInTheSettingsStore) {
    QStringList paths;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"})
        paths << WriteBmp(QString::fromUtf8(name), 16, 8);
    ASSERT_TRUE(QDir::setCurrent(m_filesDir.path()));  // the menu then shows bare names
    {
        CPictomaApp app;
        ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));
        for (const QString& path : paths)
            ASSERT_TRUE(app.OpenDocumentFile(path));
        // Reopening c moves it to the top instead of adding it again. With five files opened and
        // four kept, a.bmp, the oldest, has already dropped off: c, e, d, b.
        ASSERT_TRUE(app.OpenDocumentFile(paths[2]));  // moves c up
    }

    // Read after the first app was destroyed at the end of its block; keys run from File1 to
    // File4, most recent first.
    QSettings profile = Profile();
    profile.beginGroup(QStringLiteral("Recent File List"));
    EXPECT_EQ(profile.childKeys(), (QStringList{"File1", "File2", "File3", "File4"}));
    EXPECT_EQ(profile.value("File1").toString(), paths[2]);
    EXPECT_EQ(profile.value("File2").toString(), paths[4]);
    EXPECT_EQ(profile.value("File3").toString(), paths[3]);
    EXPECT_EQ(profile.value("File4").toString(), paths[1]);
    profile.endGroup();

    // The next run reads the list back into the File menu.
    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));
    CMainFrame& frame = app.Frame();
    // Texts are an ampersand number followed by the bare name, because the files directory is the
    // current directory.
    const QStringList texts = {"&1 c.bmp", "&2 e.bmp", "&3 d.bmp", "&4 b.bmp"};
    for (int i = 0; i < 4; ++i) {
        // Recent entries take consecutive ids starting at 57616.
        QAction* action = frame.Action(57616 + i);
        EXPECT_EQ(action->text(), texts[i]);
        EXPECT_TRUE(action->isVisible());
        EXPECT_TRUE(action->isEnabled());
    }

    // 57618 is the third entry, d.bmp, and opening it moves it to the top: d, c, e, b.
    frame.Action(57618)->trigger();  // d.bmp
    EXPECT_EQ(ShownTitle(frame), "d.bmp - Pictoma");
    EXPECT_EQ(frame.Action(57616)->text(), "&1 d.bmp");

    // A file that is gone leaves the list when chosen.
    ASSERT_TRUE(QFile::remove(paths[4]));
    ExpectMessage();
    frame.Action(57618)->trigger();  // e.bmp, now third
    EXPECT_TRUE(m_message.contains("e.bmp"));
    // e.bmp is removed, so b.bmp moves up to third, the fourth slot hides and the store loses
    // File4.
    EXPECT_EQ(frame.Action(57618)->text(), "&3 b.bmp");
    EXPECT_FALSE(frame.Action(57619)->isVisible());
    EXPECT_EQ(Profile().value("Recent File List/File3").toString(), paths[1]);
    EXPECT_FALSE(Profile().contains("Recent File List/File4"));
}

TEST_F(PictomaAppTest, CommandLineFileIsOpenedLikeFileOpen) {
    WriteBmp(QStringLiteral("wide.bmp"), 200, 50);
    ASSERT_TRUE(QDir::setCurrent(m_filesDir.path()));
    CPictomaApp app;
    // A picture too large for the screen is warned about and still opened.
    ExpectMessage();
    // The option argument is ignored, and wide.bmp, relative to the current directory, is opened.
    ASSERT_TRUE(app.InitInstance(
        {QStringLiteral("pictoma"), QStringLiteral("--some-option"), QStringLiteral("wide.bmp")}));
    // The warning is compared exactly, and the picture still opens at its full width of 200.
    EXPECT_EQ(m_message, "File too large to save,please resize or crop it");
    EXPECT_EQ(ShownTitle(app.Frame()), "wide.bmp - Pictoma");
    // The stored path is absolute even though the argument was relative.
    EXPECT_EQ(app.Document().BmpFile(),
              m_filesDir.filePath(QStringLiteral("wide.bmp")).toStdString());
    EXPECT_EQ(app.Document().GetPicture().width, 200);
    EXPECT_EQ(app.RecentFiles().Files().size(), 1u);
}

TEST_F(PictomaAppTest, CommandLineFileThatCannotBeReadEndsTheProgram) {
    CPictomaApp app;
    ExpectMessage();
    // InitInstance returns false and the frame is never shown, so the program ends instead of
    // starting on a blank picture.
    EXPECT_FALSE(app.InitInstance(
        {QStringLiteral("pictoma"), m_filesDir.filePath(QStringLiteral("nothing.bmp"))}));
    EXPECT_TRUE(m_message.contains("nothing.bmp"));
    EXPECT_FALSE(app.Frame().isVisible());
}

TEST_F(PictomaAppTest, DroppedFileIsOpened) {
    const QString path = WriteBmp(QStringLiteral("dropped.bmp"), 24, 12);
    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));
    CMainFrame& frame = app.Frame();

    QMimeData data;
    // The first URL is not a local file; the local one after it must still be found and opened.
    data.setUrls({QUrl(QStringLiteral("https://example.org/x.bmp")), QUrl::fromLocalFile(path)});
    const QPoint where = frame.rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &drop);
    EXPECT_EQ(ShownTitle(frame), "dropped.bmp - Pictoma");
    EXPECT_EQ(app.Document().GetPicture().width, 24);

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent other(where, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // The accepted flag is cleared first, so only an accept by the frame could set it again.
    other.ignore();
    QCoreApplication::sendEvent(&frame, &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(PictomaAppTest, ExportOpensItsDialogOverTheFrame) {
    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));
    bool shown = false;
    OnNextModal<CExportDlg>([&](CExportDlg& dlg) {
        shown = true;
        EXPECT_EQ(dlg.parentWidget(), &app.Frame());
        EXPECT_EQ(dlg.X(), 32);  // the blank 64 x 64 picture, centred
        dlg.reject();
    });
    app.Frame().Action(32781)->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(PictomaAppTest, ExitClosesWithoutAsking) {
    const QString path = WriteBmp(QStringLiteral("e.bmp"), 16, 8);
    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma"), path}));
    // MarkEdited does not make Exit ask: the catcher records no modal, unlike after OnEditInvert
    // in the test below.
    app.Document().MarkEdited();
    ModalCatcher catcher;
    app.Frame().Action(57665)->trigger();
    EXPECT_FALSE(app.Frame().isVisible());
    EXPECT_TRUE(catcher.Caught().isEmpty());
}

// Answers the next message box with `button`; its text lands in `text`.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text) {
    // button and text are captured by value so the handler works after this function has returned;
    // text may be null when the message is not needed.
    OnNextModal<QMessageBox>([button, text](QMessageBox& box) {
        if (text) *text = box.text();
        box.button(button)->click();
    });
}

// Every way of dropping the picture asks first when it has unsaved changes: Cancel keeps it,
// Discard goes on.
TEST_F(PictomaAppTest, UnsavedChangesAreAskedAboutAtEveryEntryPoint) {
    const QString other = WriteBmp(QStringLiteral("other.bmp"), 24, 8);
    // The black 12 x 6 PNG is used as the import file, the dropped file and the clipboard picture.
    QImage png(12, 6, QImage::Format_RGB32);
    png.fill(Qt::black);
    const QString pngPath = m_filesDir.filePath(QStringLiteral("pic.png"));
    ASSERT_TRUE(png.save(pngPath));

    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));
    // All three askers answer at once with fixed results, so the only box each entry point shows
    // is the save-changes prompt.
    app.SetOpenFileAsker([&](QWidget*) { return std::optional<QString>(other); });
    app.SetImportFileAsker([&](QWidget*) { return std::optional<QString>(pngPath); });
    app.SetImportAsker([](std::shared_ptr<ImportSession>, QWidget*) {
        return std::optional<ImportOptions>(ImportOptions{});
    });
    // Paste is offered only while the clipboard holds a picture.
    QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
    app.Frame().UpdateCommandUi();
    EXPECT_FALSE(app.Frame().Action(57637)->isEnabled());
    QGuiApplication::clipboard()->setImage(png);
    app.Frame().UpdateCommandUi();
    EXPECT_TRUE(app.Frame().Action(57637)->isEnabled());

    struct Entry {
        const char* what;
        std::function<void()> run;
        int widthAfter;             // the picture's width once the action went on
        bool unsavedAfter = false;  // a pasted picture is held nowhere else
    };
    // Entries with widthAfter -1 are checked for Cancel only. For Exit, Discard closes the window,
    // and that is checked after the loop.
    const std::vector<Entry> entries = {
        {"open", [&] { app.Frame().Action(57601)->trigger(); }, 24},
        {"import", [&] { app.Frame().Action(32797)->trigger(); }, 12},
        {"paste", [&] { app.Frame().Action(57637)->trigger(); }, 12, true},
        {"drop", [&] { app.OpenDroppedFile(pngPath); }, 12},
        {"recent file", [&] { app.OnOpenRecentFile(0); }, -1},
        {"exit", [&] { app.Frame().Action(57665)->trigger(); }, -1},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.what);
        // Each round inverts again, so there is an unsaved change even after the previous round's
        // Discard.
        app.Document().OnEditInvert();  // an unsaved change
        app.Frame().UpdateCommandUi();
        EXPECT_TRUE(ShownTitle(app.Frame()).endsWith("* - Pictoma"))
            << ShownTitle(app.Frame()).toStdString();
        const Picture before = app.Document().GetPicture();
        QString asked;
        // Cancel comes first: the whole picture must compare equal and the window must stay open.
        AnswerNextBox(QMessageBox::Cancel, &asked);
        e.run();
        // The prompt's text must be exactly kMsgSaveChanges at every entry point.
        EXPECT_EQ(asked, QString::fromUtf8(kMsgSaveChanges));
        EXPECT_EQ(app.Document().GetPicture(), before);
        EXPECT_TRUE(app.Frame().isVisible());
        if (e.widthAfter < 0) continue;
        AnswerNextBox(QMessageBox::Discard, nullptr);
        e.run();
        EXPECT_EQ(app.Document().GetPicture().width, e.widthAfter);
        // Only paste leaves unsaved changes after Discard, as the Entry field says.
        EXPECT_EQ(app.Document().HasUnsavedChanges(), e.unsavedAfter);
        app.Frame().UpdateCommandUi();
        EXPECT_EQ(ShownTitle(app.Frame()).endsWith("* - Pictoma"), e.unsavedAfter);
    }
    // Discard at Exit closes the window.
    app.Document().OnEditInvert();
    AnswerNextBox(QMessageBox::Discard, nullptr);
    app.Frame().Action(57665)->trigger();
    EXPECT_FALSE(app.Frame().isVisible());
}

// Paste onto the canvas: a clipboard picture that fits floats at the top left of what the canvas
// shows, exactly as its pixels are; a larger one, or a paste in the preview, goes to the Import
// dialog for a new picture.
TEST_F(PictomaAppTest, PasteFloatsOnTheCanvasWhenItFitsAndImportsOtherwise) {
    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));  // a blank 64 x 64 picture
    int asked = 0;
    app.SetImportAsker([&](std::shared_ptr<ImportSession>, QWidget*) {
        ++asked;
        return std::optional<ImportOptions>(ImportOptions{});
    });
    QImage mono(5, 3, QImage::Format_RGB32);
    mono.fill(Qt::white);
    mono.setPixel(0, 0, qRgb(0, 0, 0));
    mono.setPixel(4, 2, qRgb(0, 0, 0));
    QGuiApplication::clipboard()->setImage(mono);

    app.Frame().ActivatePane(1);  // the canvas
    // The 5 x 3 image fits in the 64 x 64 picture, so it floats instead of going to Import, and
    // asked stays 0.
    app.Frame().Action(57637)->trigger();
    EXPECT_EQ(asked, 0);
    const CPictomaDoc& doc = app.Document();
    ASSERT_TRUE(doc.Floating());
    EXPECT_EQ(doc.Floating()->at, (PixelPoint{0, 0}));
    Picture want(5, 3);
    want.Set(0, 0, true);
    want.Set(4, 2, true);
    // Pixel for pixel: only the two black corners of the clipboard image are set.
    EXPECT_EQ(doc.Floating()->pixels, want);
    EXPECT_EQ(doc.Tool(), DrawTool::Select);
    EXPECT_EQ(doc.GetPicture(), Picture(64, 64));  // nothing landed yet
    // Landing writes the floating pixels into the picture and records an undo step of kind Paste.
    app.Document().LandFloating();
    EXPECT_EQ(doc.History().UndoKind(), EditKind::Paste);
    EXPECT_TRUE(doc.GetPicture().Black(4, 2));

    // 80 is wider than the 64-pixel picture, so this paste goes to Import. The landing left
    // unsaved changes, so the save-changes box is answered first.
    QImage large(80, 10, QImage::Format_RGB32);
    large.fill(Qt::black);
    QGuiApplication::clipboard()->setImage(large);
    AnswerNextBox(QMessageBox::Discard, nullptr);
    app.Frame().Action(57637)->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(doc.GetPicture().width, 80);

    // The same small image, pasted with the preview active, also goes to Import, and the new
    // picture takes its width of 5.
    QGuiApplication::clipboard()->setImage(mono);
    app.Frame().ActivatePane(0);  // the preview
    AnswerNextBox(QMessageBox::Discard, nullptr);
    app.Frame().Action(57637)->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(doc.GetPicture().width, 5);
}

TEST_F(PictomaAppTest, SourceTextOpensAsAPictureAndOtherPicturesAreImported) {
    const QString text = m_filesDir.filePath(QStringLiteral("icon.c"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "/* the logo */\nconst unsigned char logo[] = {\n0x01,0x00,\n0xFF,0x03};\n"
        "show_image(3,4,10,2,logo);\n");
    file.close();
    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma"), text}));
    EXPECT_EQ(ShownTitle(app.Frame()), "icon.c - Pictoma");
    EXPECT_EQ(app.Document().GetPicture(), Picture(10, 2, {0x80, 0x00, 0xFF, 0xC0}));
    // The origin records that the picture came from text, and the threshold command is greyed for
    // it below.
    EXPECT_TRUE(std::holds_alternative<TextSource>(app.Document().Origin()));
    app.Frame().UpdateCommandUi();
    EXPECT_FALSE(app.Frame().Action(32784)->isEnabled());  // nothing to re-convert

    // A dropped bitmap opens as File Open does; another picture goes through the Import dialog.
    int imports = 0;
    app.SetImportAsker([&](std::shared_ptr<ImportSession>, QWidget*) {
        ++imports;
        return std::optional<ImportOptions>(ImportOptions{});
    });
    // A dropped .bmp opens directly without calling the import asker.
    EXPECT_TRUE(app.OpenDroppedFile(WriteBmp(QStringLiteral("plain.bmp"), 16, 4)));
    EXPECT_TRUE(std::holds_alternative<BitmapSource>(app.Document().Origin()));
    // An indexed PNG with a two-entry colour table, filled with index 1, the white entry; as a
    // non-bitmap picture it goes through Import.
    QImage rle(8, 2, QImage::Format_Indexed8);
    rle.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    rle.fill(1);
    const QString png = m_filesDir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(rle.save(png));
    EXPECT_TRUE(app.OpenDroppedFile(png));
    EXPECT_EQ(imports, 1);
    EXPECT_TRUE(std::holds_alternative<ImportedSource>(app.Document().Origin()));
    EXPECT_EQ(ShownTitle(app.Frame()), "p.png - Pictoma");
}

TEST_F(PictomaAppTest, ASheetsTextOpensAsAllItsPictures) {
    const QString text = m_filesDir.filePath(QStringLiteral("sheet.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three arrays separated by blank lines, each becoming one picture of the sheet; the second
    // one has two bytes and becomes 8 x 2.
    file.write("str[]={0x01}\r\n\r\nstr2[]={0x03,\r\n0x07}\r\n\r\nstr3[]={0xFF}");
    file.close();
    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma"), text}));
    const std::vector<DocPicture>& pictures = app.Document().Pictures();
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[1].pixels, Picture(8, 2, {0xC0, 0xE0}));
    // The first picture is the current one after opening.
    EXPECT_EQ(app.Document().CurrentPicture(), 0u);
    EXPECT_EQ(app.Document().GetPicture(), Picture(8, 1, {0x80}));
    EXPECT_EQ(ShownTitle(app.Frame()), "sheet.txt - Pictoma");
}

#ifdef PICTOMA_TEST_FRAME_FILES
TEST_F(PictomaAppTest, AllFramesOfAnAnimatedGifBecomeTheSheetsPictures) {
    const QString gif = m_filesDir.filePath(QStringLiteral("anim.gif"));
    frame_files::WriteGif(gif.toStdString(), 3);
    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));
    // The plain import asker fails the test if it is called: a picture with several frames must go
    // through the frames asker.
    app.SetImportAsker([](std::shared_ptr<ImportSession>, QWidget*) {
        ADD_FAILURE() << "a picture of several frames is offered them";
        return std::optional<ImportOptions>();
    });
    for (const bool all : {false, true}) {
        int offered = 0;
        // The frames asker receives the frame count and answers with all, so either every frame is
        // imported or only the first.
        app.SetFramesImportAsker([&](std::shared_ptr<ImportSession>, int frames, QWidget*) {
            offered = frames;
            return std::optional<CImportDlg::FramesChoice>({ImportOptions{}, all});
        });
        // Each round's import replaces the document and leaves no unsaved change.
        ASSERT_TRUE(app.ImportFile(gif));
        EXPECT_EQ(offered, 3);
        const std::vector<DocPicture>& pictures = app.Document().Pictures();
        ASSERT_EQ(pictures.size(), all ? 3u : 1u);
        for (std::size_t f = 0; f < pictures.size(); ++f)
            EXPECT_EQ(pictures[f].pixels, frame_files::Expected(int(f))) << f;
        EXPECT_TRUE(std::holds_alternative<ImportedSource>(pictures[0].origin));
        EXPECT_FALSE(app.Document().HasUnsavedChanges());
    }
}
#endif

TEST_F(PictomaAppTest, ALongSourceTextIsReadAsideAndATooLongOneIsRefused) {
    // Rows 4096 pixels wide, enough of them to take the reader more than a moment: the window
    // goes on being served meanwhile, and the picture arrives whole.
    Picture big(4096, 1500);
    // Each byte is i * 37 cut to 8 bits, so rows differ and a misplaced row would show up in the
    // comparison.
    for (std::size_t i = 0; i < big.bytes.size(); ++i)
        big.bytes[i] = std::uint8_t(i * 37);
    const QString text = m_filesDir.filePath(QStringLiteral("big.c"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(MakeIconSourceC(big, 0, 0)));
    }
    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));
    ExpectMessage();  // the too-large warning that comes with such a picture
    // The picture is compared right after this call, so the open returns only once the reader has
    // finished.
    ASSERT_TRUE(app.OpenDocumentFile(text));
    EXPECT_EQ(app.Document().GetPicture(), big);

    const QString tooLong = m_filesDir.filePath(QStringLiteral("long.c"));
    {
        QFile file(tooLong);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("str[]={1}");
        // resize pads the file to one byte over kMaxSourceTextBytes, so it is refused by size.
        ASSERT_TRUE(file.resize(qint64(kMaxSourceTextBytes) + 1));
    }
    ExpectMessage();
    EXPECT_FALSE(app.OpenDocumentFile(tooLong));
    EXPECT_EQ(m_message, "long.c: more than 64 MiB, larger than any picture that can be opened");
    // The refused file leaves the title and the picture from big.c in place.
    EXPECT_EQ(ShownTitle(app.Frame()), "big.c - Pictoma");
    EXPECT_EQ(app.Document().GetPicture(), big);
}

// An imported picture in the recent list comes back as it was imported, after a restart too;
// File Open of such a picture goes through the Import dialog.
TEST_F(PictomaAppTest, OpenAndRecentFilesImportOtherPicturesWithTheirOptions) {
    QImage ramp(40, 4, QImage::Format_RGB32);
    // A grey ramp from 100 at x 0 to 139 at x 39, the same in every row.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 4; ++y)
            ramp.setPixel(x, y, qRgb(100 + x, 100 + x, 100 + x));
    const QString png = m_filesDir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(ramp.save(png));
    ImportOptions chosen;
    // With threshold 120, greys 100 to 120 turn black, which is columns 0 to 20, 21 in all.
    chosen.threshold = 120;
    chosen.size = SizeMode::Original;
    Picture imported;
    {
        CPictomaApp app;
        ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));
        int asked = 0;
        app.SetImportAsker([&](std::shared_ptr<ImportSession>, QWidget*) {
            ++asked;
            return std::optional<ImportOptions>(chosen);
        });
        app.SetOpenFileAsker([&](QWidget*) { return std::optional<QString>(png); });
        app.Frame().Action(57601)->trigger();  // File > Open
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(std::holds_alternative<ImportedSource>(app.Document().Origin()));
        imported = app.Document().GetPicture();
        EXPECT_EQ(BlackColumnsOf(imported), 21);  // greys 100..120
        // Something else on top, so that the recent entry must bring the picture back.
        ASSERT_TRUE(app.OpenDocumentFile(WriteBmp(QStringLiteral("b.bmp"), 16, 4)));
    }
    CPictomaApp again;
    ASSERT_TRUE(again.InitInstance({QStringLiteral("pictoma")}));
    int asked = 0;
    // This asker would cancel, so a picture that arrives proves the stored options were used
    // without asking.
    again.SetImportAsker([&](std::shared_ptr<ImportSession>, QWidget*) {
        ++asked;
        return std::optional<ImportOptions>();
    });
    // b.bmp is most recent and photo.png second, so index 1 is the photo.
    ASSERT_EQ(again.RecentFiles().Files().size(), 2u);
    again.OnOpenRecentFile(1);
    EXPECT_EQ(asked, 0);  // imported again with its own options, without the dialog
    EXPECT_EQ(ShownTitle(again.Frame()), "photo.png - Pictoma");
    EXPECT_TRUE(std::holds_alternative<ImportedSource>(again.Document().Origin()));
    EXPECT_EQ(again.Document().GetPicture(), imported);
    ASSERT_TRUE(again.Document().ImportedOptions());
    EXPECT_EQ(again.Document().ImportedOptions()->threshold, 120);
}

// A picture whose rows count how often they are asked for: each asking is a decode, a
// composite and a scale.
class CountingSource final : public PictureSource {
public:
    // Fills a 40 x 4 RGBA image with the same grey ramp as the test above, fully opaque.
    CountingSource() : m_image(40, 4) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 40; ++x) {
                // 4 bytes per pixel: red, green and blue take the grey, and the fourth byte is
                // alpha.
                std::uint8_t* p = m_image.Row(y) + 4 * x;
                p[0] = p[1] = p[2] = std::uint8_t(100 + x);
                p[3] = 255;
            }
    }
    Size OriginalSize() const override { return {40, 4}; }
    // Every call is counted whatever size is asked for, and each returns a view over the one
    // stored image.
    std::unique_ptr<RgbaRows> Rows(Size) const override {
        ++rowsAsked;
        return std::make_unique<RgbaViewRows>(m_image.View());
    }
    // mutable so that the const Rows can count.
    mutable int rowsAsked = 0;

private:
    RgbaImage m_image;
};

// The Import dialog and the document share one session: the picture is prepared once for the
// import, and Set Threshold's dialog prepares nothing again.
TEST_F(PictomaAppTest, AnImportIsPreparedOnceForTheDialogAndTheDocument) {
    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));
    // The asker runs the real Import dialog with a default QSettings and accepts it as soon as it
    // becomes modal.
    app.SetImportAsker([&](std::shared_ptr<ImportSession> session, QWidget* parent) {
        QSettings settings;
        QTimer::singleShot(0, [] {
            if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dlg->accept();
        });
        return CImportDlg::Run(std::move(session), settings, std::nullopt, parent);
    });
    auto source = std::make_shared<CountingSource>();
    // One import, through the dialog and into the document, asks the source for rows only once.
    ASSERT_TRUE(app.ImportSourceInto(source, QStringLiteral("ramp.png")));
    EXPECT_EQ(source->rowsAsked, 1);
    EXPECT_EQ(app.Document().GetPicture().width, 40);

    // Set Threshold shows the Import dialog again, on the same session.
    QTimer::singleShot(0, [] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dlg->accept();
    });
    app.Document().OnThresholdSet();
    EXPECT_EQ(source->rowsAsked, 1);
}

// POSIX-only: a FIFO.
#ifndef _WIN32
TEST_F(PictomaAppTest, AFifoIsNeverOpenedForImport) {
    const QString fifo = m_filesDir.filePath(QStringLiteral("pipe.png"));
    // 0600 gives only the owner read and write access.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));
    ExpectMessage();
    EXPECT_FALSE(app.ImportFile(fifo));  // would wait for a writer forever if opened
    // The refusal is the full path followed by the reason.
    EXPECT_EQ(m_message, fifo + " is not a regular file");
}
#endif

// An SVG that names a picture beside it imports without it, and the editor says so once, after
// the import.
TEST_F(PictomaAppTest, AnSvgsExternalImageIsLeftOutAndSaidOnce) {
    QImage black(16, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    ASSERT_TRUE(black.save(m_filesDir.filePath(QStringLiteral("secret.png"))));
    const QString svg = m_filesDir.filePath(QStringLiteral("evil.svg"));
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The image element names the black PNG beside the SVG by a relative name.
    file.write(
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
        "width='16' height='8'><image width='16' height='8' xlink:href='secret.png'/></svg>");
    file.close();

    CPictomaApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("pictoma")}));
    app.SetImportAsker([](std::shared_ptr<ImportSession>, QWidget*) {
        return std::optional<ImportOptions>(ImportOptions{});
    });
    QStringList told;  // every message box, answered as it shows
    // The timer answers every box as it shows, so a second box would be counted here rather than
    // staying open.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told << box->text();
            box->accept();
        }
    });
    poll.start();
    ASSERT_TRUE(app.ImportFile(svg));
    // Exactly one message, and it comes after the import.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("evil.svg: external images were left out"))
        << told[0].toStdString();
    // The picture stays white, so the black PNG was not drawn in.
    EXPECT_EQ(app.Document().GetPicture(), Picture(16, 8));  // all white
}

}  // namespace
}  // namespace pictoma
