/*
 * Maps the framework's icon and button choices onto a modal QMessageBox and maps the button that
 * closed it back to a MsgAnswer. QtMessageSink forwards each message to it with its stored parent
 * and a title worked out at the moment the box is shown.
 */
#include "MessageBoxQt.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace pictoma {

MsgAnswer ShowMessageBox(QWidget* parent, const QString& title, std::string_view text, MsgIcon icon,
                         MsgButtons buttons) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    // The view carries its length, so the text is converted with that explicit size and needs no
    // terminating NUL.
    box.setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    switch (icon) {
        case MsgIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Stop:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
    }
    if (buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        // exec returns the standard button that closed the box; Escape and the close box give No,
        // and anything other than Yes maps to No.
        return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
    }
    if (buttons == MsgButtons::SaveDiscardCancel) {
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // Alt+S and Alt+D answer without the mouse; Escape cancels.
        box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        // Escape or the close box give Cancel here, through the escape button and the default
        // branch.
        switch (box.exec()) {
            case QMessageBox::Save:
                return MsgAnswer::Save;
            case QMessageBox::Discard:
                return MsgAnswer::Discard;
            default:
                return MsgAnswer::Cancel;
        }
    }
    // Any other buttons value shows a lone OK, and the answer is Ok however the box is closed.
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgAnswer::Ok;
}

QtMessageSink::QtMessageSink(QWidget* parent, QString title)
    : m_parent(parent), m_title(std::move(title)) {}

QString QtMessageSink::Title() const {
    // The empty-title case is checked on each call, so a display name set after construction is
    // still used.
    return m_title.isEmpty() ? QGuiApplication::applicationDisplayName() : m_title;
}

MsgAnswer QtMessageSink::Message(std::string_view text, MsgIcon icon, MsgButtons buttons) {
    // m_parent is a QPointer, so once the widget is destroyed data() gives null and the box opens
    // without a parent.
    return ShowMessageBox(m_parent.data(), Title(), text, icon, buttons);
}

}  // namespace pictoma
