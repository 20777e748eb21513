/*
 * Drives CExportDlg through its fields, format box and buttons, the way a user would, and checks
 * the generated text against what the export makers give. Opened builds each dialog the way the
 * document opens it, at the picture's centred place, with a RecordingSink that collects every
 * prompt instead of showing it. Edits are made with setText or key clicks, and the test then reads
 * X(), Y() and Text() and checks which widget has the focus. Copy and Save are checked through the
 * clipboard or a temporary folder, or through the replaceable clipboard writer and save-path
 * asker, so that no real file dialog blocks a test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "ExportDlg.h"
#include "IconSource.h"
#include "IntField.h"
#include "Sheet.h"

namespace pictoma {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Records every message; answers OK.
struct RecordingSink : MessageSink {
    // Answering Ok every time lets a prompting edit finish without a user; only the text is kept,
    // so the tests compare the exact prompts in order.
    MsgAnswer Message(std::string_view text, MsgIcon, MsgButtons) override {
        texts.emplace_back(text);
        return MsgAnswer::Ok;
    }
    std::vector<std::string> texts;
};

// The two range prompts, as the cases below show: x is prompted from 128 or -1 on, y from 64,
// while 127 and 63 pass silently.
const std::string kXRange = "“请填入一个在0和127之间的整数。”";
const std::string kYRange = "“请填入一个在0和63之间的整数。”";

// The worked example: 10 x 2, first row only its leftmost pixel black, second row all black.
const Bytes kTenByTwo = {0x80, 0x00, 0xFF, 0xC0};
// Bit-reversed bytes: 0x80 -> 0x01, 0x00 -> 0x00, 0xFF -> 0xFF, 0xC0 -> 0x03. The place 59, 31
// equals (128 - 10) / 2 and (64 - 2) / 2. Every row but the last ends in ", " before CR LF, and
// the last row ends in "};".
const std::string kTenByTwoC =
    "char icon[]={\r\n"
    "0x01,0x00, \r\n"
    "0xFF,0x03};\r\n"
    "show_image(59,31,10,2,icon)";
// One string per row, each drawn by its own one-row show_image, with y stepping from 31 to 32.
// Unlike the C text, this one ends in CR LF.
const std::string kTenByTwoBasic =
    "icon_0$=chr$(1)+chr$(0)\r\n"
    "icon_1$=chr$(255)+chr$(3)\r\n"
    "show_image(59,31,10,1,icon_0$)\r\n"
    "show_image(59,32,10,1,icon_1$)\r\n";

// The dialog as the document opens it: centred, shown and active, prompts recorded.
struct Opened {
    // pixels is declared first, so it is filled before the Picture is built from it. sink is
    // declared before dlg, so the dialog's MessageSink outlives the dialog.
    explicit Opened(const Bytes& bytes, int width, int height)
        : pixels(bytes),
          dlg(std::make_unique<CExportDlg>(
              ExportRequest{Picture(width, height, pixels), CentredPosition(width, height).x,
                            CentredPosition(width, height).y},
              sink)) {
        // Focus and default-button checks need a real active window; showing it alone would leave
        // focusWidget() unreliable.
        dlg->show();
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }
    // Finds a child by object name. A missing one is recorded as a failure naming it, and null is
    // returned.
    template <class W>
    W* Child(const char* name) const {
        W* w = dlg->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* X() const { return Child<QLineEdit>("x"); }
    QLineEdit* Y() const { return Child<QLineEdit>("y"); }
    QComboBox* Format() const { return Child<QComboBox>("format"); }
    QPlainTextEdit* Output() const { return Child<QPlainTextEdit>("output"); }
    QPushButton* Button(const char* name) const { return Child<QPushButton>(name); }
    // What the output box shows, with its line breaks written as CR LF again.
    std::string Shown() const {
        // A QPlainTextEdit hands back its lines joined by "\n". Turning each one into CR LF lets
        // the shown text be compared byte for byte with Text().
        return Output()->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n")).toStdString();
    }

    Bytes pixels;
    RecordingSink sink;
    std::unique_ptr<CExportDlg> dlg;
};

// The expected C export of the 10 x 2 picture at (x, y), used after edits where only the place
// changes.
std::string C(const Bytes& b, int x, int y) {
    return MakeIconSourceC(Picture(10, 2, b), x, y);
}

// The first form in the list is C, and the first C text is there without any edit. The copy button
// holds the focus so that Enter does not land in a field.
TEST(ExportDlg, OpensWithTheCentredCFormAndTheCopyButtonFocused) {
    Opened d(kTenByTwo, 10, 2);
    EXPECT_EQ(d.dlg->windowTitle(), "Export souce code");
    EXPECT_EQ(d.X()->text(), "59");
    EXPECT_EQ(d.Y()->text(), "31");
    EXPECT_EQ(d.Format()->currentIndex(), 0);
    EXPECT_EQ(d.dlg->Text(), kTenByTwoC);
    EXPECT_EQ(d.Shown(), kTenByTwoC);
    // Filling the fields is not an edit: a missing guard would read the half-filled fields.
    EXPECT_TRUE(d.sink.texts.empty());
    EXPECT_EQ(QApplication::focusWidget(), d.Button("copy"));

    // A 1 x 1 picture is placed at 63, 31, since (128 - 1) / 2 = 63 in integers and (64 - 1) / 2 =
    // 31. Index 1 switches the same picture to BASIC with its single row.
    Opened one(Bytes{0x80}, 1, 1);
    EXPECT_EQ(one.dlg->Text(), "char icon[]={\r\n0x01};\r\nshow_image(63,31,1,1,icon)");
    one.Format()->setCurrentIndex(1);
    EXPECT_EQ(one.dlg->Text(), "icon_0$=chr$(1)\r\nshow_image(63,31,1,1,icon_0$)\r\n");
}

// The dialog writes the whole sheet. Only the picture at request.index takes the dialog's place:
// the second picture's stored {0, 0} becomes 59, 31, then 7, 31, while the first keeps {1, 2}.
TEST(ExportDlg, ASheetIsWrittenWholeWithThisPictureAtTheDialogsPlace) {
    const Picture first(8, 1, Bytes{0x80}), second(10, 2, kTenByTwo);
    std::vector<ScreenPosition> told;
    ExportRequest request{second, 59, 31};
    request.sheet = {{first, {1, 2}}, {second, {0, 0}}};
    request.index = 1;
    // positioned hears of every place the dialog takes, so the caller can keep the sheet's copy in
    // step; only its last call is checked.
    request.positioned = [&](ScreenPosition at) { told.push_back(at); };
    RecordingSink sink;
    CExportDlg dlg(request, sink);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const auto sheet = [&](OutputForm form, ScreenPosition at) {
        return MakeSheetText(form, std::vector<SheetPicture>{{first, {1, 2}}, {second, at}});
    };
    EXPECT_EQ(dlg.Text(), sheet(OutputForm::CExport, {59, 31}));
    auto* x = dlg.findChild<QLineEdit*>(QStringLiteral("x"));
    ASSERT_NE(x, nullptr);
    // One edit of x regenerates the whole sheet text. Changing the format then rewrites every
    // picture in BASIC Export at the same place.
    x->setText(QStringLiteral("7"));
    EXPECT_EQ(dlg.Text(), sheet(OutputForm::CExport, {7, 31}));
    dlg.findChild<QComboBox*>(QStringLiteral("format"))->setCurrentIndex(1);
    EXPECT_EQ(dlg.Text(), sheet(OutputForm::BasicExport, {7, 31}));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), (ScreenPosition{7, 31}));
}

TEST(ExportDlg, ControlsListAndTabOrder) {
    Opened d(kTenByTwo, 10, 2);
    ASSERT_EQ(d.Format()->count(), 2);
    EXPECT_EQ(d.Format()->itemText(0), "C Format");
    EXPECT_EQ(d.Format()->itemText(1), "Basic Format");
    EXPECT_TRUE(d.Format()->isEditable());
    // The field shows each form's whole name, and the box stays clear of the screen preview.
    QLineEdit* field = d.Format()->lineEdit();
    for (const char* name : {"C Format", "Basic Format"})
        EXPECT_GE(field->contentsRect().width() - 4, field->fontMetrics().horizontalAdvance(name))
            << name;
    EXPECT_LT(d.Format()->geometry().right(), d.dlg->findChild<QWidget*>("screen")->x());
    EXPECT_TRUE(d.Output()->isReadOnly());
    d.X()->setFocus();  // a focused push button would stand in as the default for a while
    EXPECT_TRUE(d.Button("exit")->isDefault());
    d.Button("copy")->setFocus();
    EXPECT_EQ(d.Button("exit")->text(), "Exit");
    EXPECT_EQ(d.Button("copy")->text(), "Copy");
    EXPECT_EQ(d.Button("save")->text(), "Save");

    // Starts at copy, where the focus opens, and ends at copy again, so the last Tab checks the
    // wrap from save back to the start.
    const std::vector<QWidget*> order = {d.Button("copy"), d.X(),           d.Y(),
                                         d.Button("exit"), d.Format(),      d.Output(),
                                         d.Button("save"), d.Button("copy")};
    // Each Tab goes from whatever widget holds the focus now, so one misplaced stop fails every
    // later step.
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // The combo box's own line edit holds the focus for it.
        if (focus && focus->parentWidget() == d.Format()) focus = d.Format();
        EXPECT_EQ(focus, order[i]) << "tab " << i;
    }
    EXPECT_TRUE(d.sink.texts.empty());  // tabbing through the fields is no edit
}

TEST(ExportDlg, SelectionChangeRegenerates) {
    Opened d(kTenByTwo, 10, 2);
    d.Format()->setCurrentIndex(1);
    EXPECT_EQ(d.dlg->Text(), kTenByTwoBasic);
    EXPECT_EQ(d.Shown(), kTenByTwoBasic);
    d.Format()->setCurrentIndex(0);
    EXPECT_EQ(d.dlg->Text(), kTenByTwoC);
    // With no item selected, the text made is the BASIC one.
    d.Format()->setCurrentIndex(-1);  // nothing selected
    EXPECT_EQ(d.dlg->Text(), kTenByTwoBasic);
    // Typing into the combo box's field and pressing Enter adds no item.
    d.Format()->lineEdit()->setText(QStringLiteral("Pascal"));
    // Return in the editable box's field must neither add "Pascal" as a third item nor raise any
    // prompt.
    QTest::keyClick(d.Format()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(d.Format()->count(), 2);
    EXPECT_TRUE(d.sink.texts.empty());
}

// Each keystroke is one edit that reads the field again, so "2" and "20" are taken before "200".
TEST(ExportDlg, TypingIntoXKeystrokeByKeystroke) {
    Opened d(kTenByTwo, 10, 2);
    d.X()->setFocus();
    d.X()->selectAll();
    QTest::keyClicks(d.X(), "200");
    // "2" and "20" are taken silently; "200" is out of range yet taken all the same.
    EXPECT_EQ(d.sink.texts, std::vector<std::string>{kXRange});
    // The out-of-range value is still taken, and the text uses it. The field keeps the focus with
    // its whole text selected, so the next keys replace it.
    EXPECT_EQ(d.dlg->X(), 200);
    EXPECT_EQ(d.dlg->Text(),
              "char icon[]={\r\n0x01,0x00, \r\n0xFF,0x03};\r\nshow_image(200,31,10,2,icon)");
    EXPECT_EQ(QApplication::focusWidget(), d.X());
    EXPECT_EQ(d.X()->selectedText(), "200");

    // Clearing the field: the integer prompt, and the text made again with the x before it.
    d.sink.texts.clear();
    // With the text selected, Backspace empties the field. An empty field is no integer, so x
    // keeps 200 and the text is made again unchanged.
    QTest::keyClick(d.X(), Qt::Key_Backspace);
    EXPECT_EQ(d.X()->text(), "");
    EXPECT_EQ(d.sink.texts, std::vector<std::string>{kPromptInteger});
    EXPECT_EQ(d.dlg->X(), 200);
    EXPECT_EQ(d.dlg->Text(), C(kTenByTwo, 200, 31));
    EXPECT_EQ(QApplication::focusWidget(), d.X());
}

TEST(ExportDlg, EachEditReadsBothFields) {
    // Each case sets the field's whole text at once. Blanks or tabs around the number, a "+" and
    // leading zeros are accepted. A value outside the range is taken with the range prompt. Text
    // that is not one integer brings the integer prompt and leaves the value as it was.
    struct Case {
        const char* field;  // "x" or "y"
        const char* text;   // the field's whole new text, as one edit (a paste)
        std::vector<std::string> prompts;
        int x, y;
    } cases[] = {
        {"x", "0", {}, 0, 31},
        {"x", "127", {}, 127, 31},
        {"x", " 12 ", {}, 12, 31},
        {"x", "\t7\t", {}, 7, 31},
        {"x", "+5", {}, 5, 31},
        {"x", "007", {}, 7, 31},
        {"x", "128", {kXRange}, 128, 31},
        {"x", "-1", {kXRange}, -1, 31},
        {"x", "99999999999", {kXRange}, 59, 31},  // no int at all: x keeps its value
        {"x", "", {kPromptInteger}, 59, 31},
        {"x", "1 2", {kPromptInteger}, 59, 31},
        {"x", "abc", {kPromptInteger}, 59, 31},
        {"x", "- 5", {kPromptInteger}, 59, 31},
        {"y", "63", {}, 59, 63},
        {"y", "64", {kYRange}, 59, 64},
        {"y", "", {kPromptInteger}, 59, 31},
    };
    // A new dialog per case keeps the prompts and values of one case out of the next.
    for (const Case& c : cases) {
        Opened d(kTenByTwo, 10, 2);
        QLineEdit* field = d.Child<QLineEdit>(c.field);
        field->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(d.sink.texts, c.prompts) << c.field << " '" << c.text << "'";
        EXPECT_EQ(d.dlg->X(), c.x) << c.text;
        EXPECT_EQ(d.dlg->Y(), c.y) << c.text;
        EXPECT_EQ(d.dlg->Text(), C(kTenByTwo, c.x, c.y)) << c.text;
        EXPECT_EQ(field->text(), QString::fromUtf8(c.text));  // never corrected behind the user
        // After any prompt, the field that failed gets the focus with all its text selected.
        if (!c.prompts.empty()) {
            EXPECT_EQ(QApplication::focusWidget(), field) << c.text;
            EXPECT_EQ(field->selectedText(), field->text()) << c.text;
        }
    }
}

TEST(ExportDlg, SignedZeroIsNotAnInteger) {
    // "+5" is accepted, yet a signed zero, with or without blanks and extra zeros, brings the
    // integer prompt and leaves x at 59.
    for (const char* text : {"-0", "+0", " -00 "}) {
        Opened d(kTenByTwo, 10, 2);
        d.X()->setText(QString::fromLatin1(text));
        EXPECT_EQ(d.sink.texts, std::vector<std::string>{kPromptInteger}) << text;
        EXPECT_EQ(d.dlg->X(), 59) << text;
    }
}

TEST(ExportDlg, AFailingXStopsTheReadingBeforeY) {
    Opened d(kTenByTwo, 10, 2);
    d.X()->setText(QStringLiteral("abc"));
    d.sink.texts.clear();
    d.Y()->setText(QStringLiteral("5"));
    // x is read first and fails again: y is not read, and x gets the focus back.
    EXPECT_EQ(d.sink.texts, std::vector<std::string>{kPromptInteger});
    EXPECT_EQ(d.dlg->Y(), 31);
    EXPECT_EQ(d.dlg->Text(), C(kTenByTwo, 59, 31));
    EXPECT_EQ(QApplication::focusWidget(), d.X());

    // The 5 typed into y while x failed was never taken. Once x reads as 3, the next edit takes
    // both, giving 3, 5.
    d.sink.texts.clear();
    d.X()->setText(QStringLiteral("3"));
    EXPECT_TRUE(d.sink.texts.empty());
    EXPECT_EQ(d.dlg->Text(), C(kTenByTwo, 3, 5));

    // The form follows the selector when a field changes, too.
    d.Format()->setCurrentIndex(1);
    d.Y()->setText(QStringLiteral("6"));
    EXPECT_EQ(d.dlg->Text(), MakeIconSourceBasic(Picture(10, 2, kTenByTwo), 3, 6));
}

// Copy leaves the dialog open and clears no selection. The clipboard gets the text with its CR LF
// line ends.
TEST(ExportDlg, CopyPutsTheShownTextOnTheClipboard) {
    Opened d(kTenByTwo, 10, 2);
    d.Format()->setCurrentIndex(1);
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(d.Button("copy"), Qt::LeftButton);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasText());
    EXPECT_EQ(data->text().toStdString(), kTenByTwoBasic);  // CR LF kept
    EXPECT_TRUE(d.dlg->isVisible());
    EXPECT_FALSE(d.Output()->textCursor().hasSelection());

    QString copied;
    // A replaced clipboard writer is handed the current text instead of the system clipboard.
    // After the switch back to index 0, that text is the C one.
    d.dlg->SetClipboardWriter([&copied](const QString& text) { copied = text; });
    d.Format()->setCurrentIndex(0);
    QTest::mouseClick(d.Button("copy"), Qt::LeftButton);
    EXPECT_EQ(copied.toStdString(), kTenByTwoC);
}

// The old file is 5000 bytes, far longer than the text. Reading the file back whole and finding
// exactly the text shows the file is truncated, not partly overwritten.
TEST(ExportDlg, SaveWritesTheShownBytesOverAnExistingFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("icon.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'z'));
    }
    Opened d(kTenByTwo, 10, 2);
    int asked = 0;
    // The asker stands in for the file dialog. It must be called once per Save, with the export
    // dialog as the parent.
    d.dlg->SetSavePathAsker([&](QWidget* parent) -> std::optional<QString> {
        ++asked;
        EXPECT_EQ(parent, d.dlg.get());
        return path;
    });
    d.Format()->setCurrentIndex(1);
    QTest::mouseClick(d.Button("save"), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), kTenByTwoBasic);  // whole file: no BOM, no NUL
    EXPECT_TRUE(d.sink.texts.empty());
    EXPECT_TRUE(d.dlg->isVisible());
}

// A failed write is reported once, with the path in the message, and leaves the dialog open with
// its text unchanged.
TEST(ExportDlg, SaveFailureNamesTheFileAndCancelWritesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder that does not exist cannot be written to, whoever runs the test.
    const QString path = dir.filePath(QStringLiteral("missing/icon.txt"));
    Opened d(kTenByTwo, 10, 2);
    d.dlg->SetSavePathAsker([&](QWidget*) -> std::optional<QString> { return path; });
    QTest::mouseClick(d.Button("save"), Qt::LeftButton);
    ASSERT_EQ(d.sink.texts.size(), 1u);
    EXPECT_NE(d.sink.texts[0].find(path.toStdString()), std::string::npos) << d.sink.texts[0];
    EXPECT_TRUE(d.dlg->isVisible());
    EXPECT_EQ(d.dlg->Text(), kTenByTwoC);

    d.sink.texts.clear();
    // nullopt is a cancel: no prompt, and the folder stays empty, so nothing is created either.
    d.dlg->SetSavePathAsker([](QWidget*) -> std::optional<QString> { return std::nullopt; });
    QTest::mouseClick(d.Button("save"), Qt::LeftButton);
    EXPECT_TRUE(d.sink.texts.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// AskSavePathWithDialog blocks until its dialog closes. A timer polling every 10 ms therefore
// finds the modal QFileDialog, records its settings, picks "picture" in the temporary folder and
// accepts it.
TEST(ExportDlg, SaveDialogOffersTextFilesAndAddsTheExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList filters;
    QString suffix;
    bool confirms = false;
    // Fill in the dialog the way a user would, as soon as it is up.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!fd) return;
        poll.stop();
        filters = fd->nameFilters();
        suffix = fd->defaultSuffix();
        confirms = !fd->testOption(QFileDialog::DontConfirmOverwrite);
        fd->setDirectory(dir.path());
        fd->selectFile(QStringLiteral("picture"));
        static_cast<QDialog*>(fd)->accept();  // as the Save button does
    });
    poll.start();
    const std::optional<QString> path = CExportDlg::AskSavePathWithDialog(nullptr);
    EXPECT_EQ(filters, QStringList{QStringLiteral("文本文件(*.txt)")});
    EXPECT_EQ(suffix, "txt");
    EXPECT_TRUE(confirms);
    ASSERT_TRUE(path.has_value());
    // The default suffix turns the typed "picture" into "picture.txt".
    EXPECT_EQ(*path, QDir(dir.path()).filePath(QStringLiteral("picture.txt")));
}

// Exit reads both fields like an edit: y = 70 is out of range, so there is a prompt, the dialog
// stays open and y gets the focus. Once y is valid, Return presses Exit as the default button and
// the dialog is accepted. Escape rejects without reading even an invalid x.
TEST(ExportDlg, ExitReadsTheFieldsEscapeDoesNot) {
    {
        Opened d(kTenByTwo, 10, 2);
        d.Y()->setText(QStringLiteral("70"));
        d.sink.texts.clear();
        QTest::mouseClick(d.Button("exit"), Qt::LeftButton);
        EXPECT_EQ(d.sink.texts, std::vector<std::string>{kYRange});
        EXPECT_TRUE(d.dlg->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), d.Y());

        d.Y()->setText(QStringLiteral("7"));
        d.sink.texts.clear();
        QTest::keyClick(d.Y(), Qt::Key_Return);  // Exit is the default button
        EXPECT_TRUE(d.sink.texts.empty());
        EXPECT_FALSE(d.dlg->isVisible());
        EXPECT_EQ(d.dlg->result(), QDialog::Accepted);
    }
    {
        Opened d(kTenByTwo, 10, 2);
        d.X()->setText(QStringLiteral("abc"));
        d.sink.texts.clear();
        QTest::keyClick(d.X(), Qt::Key_Escape);
        EXPECT_TRUE(d.sink.texts.empty());
        EXPECT_FALSE(d.dlg->isVisible());
        EXPECT_EQ(d.dlg->result(), QDialog::Rejected);
    }
}

}  // namespace
}  // namespace pictoma
