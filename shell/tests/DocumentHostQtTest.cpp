/*
 * Drives DocumentHostQt's dialogs and clipboard copy from inside the event loop. Each test first
 * queues a handler with OnNextDialog and then calls the host method that opens a modal dialog. The
 * handler runs once that dialog is the active modal widget, checks the preset fields and answers
 * the dialog. The host call returns the answer as an optional, empty on Cancel, and the clipboard
 * test reads back what CopyToClipboard stored.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "BmpSizeDlg.h"
#include "DocumentHostQt.h"
#include "PictomaDoc.h"
#include "SourceText.h"
#include "ThresholdDlg.h"

namespace pictoma {
namespace {

// Arranges for the next modal dialog of type T to be handled by `act`.
template <class T>
void OnNextDialog(std::function<void(T&)> act) {
    // A zero-delay timer fires only when an event loop runs again, which is the modal dialog's own
    // loop, so this must be called before the host method that opens the dialog.
    QTimer::singleShot(0, [act] {
        auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
        // ASSERT_NE inside the lambda returns only from the lambda, so a missing or wrongly typed
        // dialog is recorded as a failure without ending the test.
        ASSERT_NE(dlg, nullptr);
        act(*dlg);
    });
}

TEST(DocumentHostQt, SizeDialogIsPresetAndAnswers) {
    DocumentHostQt host;
    OnNextDialog<CBmpSizeDlg>([](CBmpSizeDlg& dlg) {
        EXPECT_EQ(dlg.WidthEdit()->text(), "64");
        EXPECT_EQ(dlg.HeightEdit()->text(), "64");
        dlg.WidthEdit()->setText("13");
        dlg.HeightEdit()->setText("5");
        dlg.OkButton()->click();
    });
    EXPECT_EQ(host.AskSize({64, 64}), (Size{13, 5}));
    OnNextDialog<CBmpSizeDlg>([](CBmpSizeDlg& dlg) { dlg.CancelButton()->click(); });
    // Cancel gives std::nullopt rather than the preset 64 x 64.
    EXPECT_EQ(host.AskSize({64, 64}), std::nullopt);
}

TEST(DocumentHostQt, ThresholdDialogIsPresetAndAnswers) {
    DocumentHostQt host;
    OnNextDialog<CThresholdDlg>([](CThresholdDlg& dlg) {
        EXPECT_EQ(dlg.ValueEdit()->text(), "130");
        dlg.DefaultRadio()->click();
        dlg.OkButton()->click();
    });
    const std::optional<ThresholdChoice> choice = host.AskThreshold(130);
    ASSERT_TRUE(choice);
    // Choosing the default still reports the preset threshold 130 next to useDefault.
    EXPECT_TRUE(choice->useDefault);
    EXPECT_EQ(choice->threshold, 130);
}

TEST(DocumentHostQt, SaveDialogReportsTheChosenEntry) {
    QTemporaryDir dir;
    DocumentHostQt host;
    SaveDialogSettings settings;
    settings.defaultExtension = "txt";
    settings.filters = {{kSaveFilterC, "*.txt"}, {kSaveFilterBasic, "*.txt"}};
    const QString name = dir.filePath(QStringLiteral("picture"));

    for (int entry : {1, 2}) {
        OnNextDialog<QFileDialog>([&](QFileDialog& dlg) {
            EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(dlg.selectedNameFilter(), QString::fromUtf8(kSaveFilterC));
            EXPECT_EQ(dlg.nameFilters(), (QStringList{QString::fromUtf8(kSaveFilterC),
                                                      QString::fromUtf8(kSaveFilterBasic)}));
            // entry counts from 1 and nameFilters() from 0; filterIndex must equal entry, so the
            // host reports the chosen filter counting from 1.
            dlg.selectNameFilter(dlg.nameFilters()[entry - 1]);
            dlg.selectFile(name);
            static_cast<QDialog&>(dlg).accept();  // QFileDialog hides accept()
        });
        const std::optional<SaveChoice> choice = host.AskSaveFile(settings);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->filterIndex, entry);
        // The name was picked without an extension, and the host adds the default extension txt.
        EXPECT_EQ(QString::fromStdString(choice->path), name + QStringLiteral(".txt"));
    }
}

TEST(DocumentHostQt, CopyPutsTheImageAtRealSizeAndTheText) {
    DocumentHostQt host;
    Picture p(10, 2, {0x80, 0x00, 0xFF, 0xC0});
    host.CopyToClipboard(p, MakeSaveTextC(p));
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(10, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(qGray(image.pixel(x, y)) < 128, p.Black(x, y)) << x << "," << y;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "str[]={0x01,0x00,\r\n0xFF,0x03}");
}

}  // namespace
}  // namespace pictoma
