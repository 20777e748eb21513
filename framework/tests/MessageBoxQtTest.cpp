/*
 * Drives QtMessageSink's real modal boxes. Before each Message call a test queues a zero-delay
 * timer; it fires inside the box's event loop, records the title, text, icon and buttons of the
 * active modal box, and closes it in the way the test chose. The test then checks both the answer
 * returned and the record. The expected default title comes from the application name set before
 * the tests run.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "MessageBoxQt.h"

namespace pictoma {
namespace {

struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Arranges for the next modal box to be inspected and closed by `close`.
void OnNextBox(SeenBox& seen, std::function<void(QMessageBox&)> close) {
    // A zero-delay timer runs only once exec has started the box's event loop, so by then the box
    // is the active modal widget.
    QTimer::singleShot(0, [&seen, close] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        close(*box);
    });
}

TEST(QtMessageSink, TitledWithTheApplicationAndShowsIconAndButtons) {
    QtMessageSink sink;
    SeenBox seen;
    OnNextBox(seen, [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
    EXPECT_EQ(sink.Message("File too large", MsgIcon::Stop, MsgButtons::Ok), MsgAnswer::Ok);
    // With no title given and no display name set, Qt's applicationDisplayName falls back to the
    // application name.
    EXPECT_EQ(seen.title, "Pictoma");
    EXPECT_EQ(seen.text, "File too large");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
}

TEST(QtMessageSink, YesNoAnswers) {
    QtMessageSink sink(nullptr, QStringLiteral("Other"));
    // Non-ASCII characters and a newline with indentation have to survive the round trip through
    // UTF-8 unchanged.
    const QString text = QString::fromUtf8("请键入一个整数。\n    line");
    SeenBox seen;
    OnNextBox(seen, [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(sink.Message(text.toStdString(), MsgIcon::Question, MsgButtons::YesNo),
              MsgAnswer::Yes);
    EXPECT_EQ(seen.title, "Other");
    EXPECT_EQ(seen.text, text);
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);

    OnNextBox(seen, [](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    EXPECT_EQ(sink.Message("q", MsgIcon::Question, MsgButtons::YesNo), MsgAnswer::No);
    // reject closes the box the way Escape or the close box would, and that still answers No.
    OnNextBox(seen, [](QMessageBox& box) { box.reject(); });  // Escape or the close box
    EXPECT_EQ(sink.Message("q", MsgIcon::Question, MsgButtons::YesNo), MsgAnswer::No);
}

TEST(QtMessageSink, SaveDiscardCancelAnswersWithAccessLetters) {
    QtMessageSink sink;
    struct Case {
        QMessageBox::StandardButton click;
        MsgAnswer answer;
    } cases[] = {{QMessageBox::Save, MsgAnswer::Save},
                 {QMessageBox::Discard, MsgAnswer::Discard},
                 {QMessageBox::Cancel, MsgAnswer::Cancel}};
    for (const Case& c : cases) {
        SeenBox seen;
        QStringList texts;
        // Captured by reference: this runs, and fills texts, before Message returns within the
        // same loop turn.
        OnNextBox(seen, [&](QMessageBox& box) {
            texts = {box.button(QMessageBox::Save)->text(),
                     box.button(QMessageBox::Discard)->text()};
            box.button(c.click)->click();
        });
        EXPECT_EQ(sink.Message("q", MsgIcon::Question, MsgButtons::SaveDiscardCancel), c.answer);
        // The ampersand marks the access letter, so the buttons answer to Alt+S and Alt+D.
        EXPECT_EQ(texts, (QStringList{"&Save", "&Discard"}));  // Alt+S, Alt+D
    }
}

}  // namespace
}  // namespace pictoma
