/*
 * Implements the editor's DocumentHost on Qt. Each Ask method runs a modal dialog over the stored
 * parent and returns an empty optional when it is cancelled. Messages go through the owned message
 * sink, while export is handled by a function set from outside. The clipboard gets an RGB32 copy
 * of the picture, and undo and redo labels are built from translatable step names.
 */
#include "DocumentHostQt.h"

#include <algorithm>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <QSettings>

#include "BmpSizeDlg.h"
#include "ImportDlg.h"
#include "ImportQt.h"
#include "Profile.h"
#include "SaveFileDialogQt.h"
#include "ThresholdDlg.h"

namespace pictoma {

DocumentHostQt::DocumentHostQt(QWidget* parent) : m_parent(parent), m_messages(parent) {}

// Both the dialogs and the message sink are re-pointed, so boxes and dialogs open over the same
// window.
void DocumentHostQt::SetParent(QWidget* parent) {
    m_parent = parent;
    m_messages.SetParent(parent);
}

MsgAnswer DocumentHostQt::Message(std::string_view text, MsgIcon icon, MsgButtons buttons) {
    return m_messages.Message(text, icon, buttons);
}

std::optional<Size> DocumentHostQt::AskSize(Size preset) {
    CBmpSizeDlg dlg(m_parent);
    dlg.m_nWidth = preset.width;
    dlg.m_nHeight = preset.height;
    // A cancelled dialog's fields are never read; nullopt tells the caller that no size was
    // chosen.
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return Size{dlg.m_nWidth, dlg.m_nHeight};
}

std::optional<ThresholdChoice> DocumentHostQt::AskThreshold(int current) {
    CThresholdDlg dlg(m_parent);
    dlg.m_nThreshold = current;
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    // The use-default flag travels with the number, and the caller decides which of the two
    // applies.
    return ThresholdChoice{dlg.m_bUseDefault, dlg.m_nThreshold};
}

std::optional<SaveChoice> DocumentHostQt::AskSaveFile(const SaveDialogSettings& settings) {
    return RunSaveFileDialog(m_parent, settings);
}

bool DocumentHostQt::ShowExport(const ExportRequest& request) {
    // With no function given to SetExportDialog, this returns false, which callers read as nothing
    // saved.
    return m_export && m_export(request);
}

std::optional<ImportOptions> DocumentHostQt::AskImport(std::shared_ptr<ImportSession> session,
                                                       const ImportOptions& options) {
    // A fresh QSettings for the per-user profile is opened on each call and handed to the dialog
    // along with the moved-in session.
    QSettings settings = shell::OpenProfile();
    return CImportDlg::Run(std::move(session), settings, options, m_parent);
}

void DocumentHostQt::CopyToClipboard(const Picture& picture, const std::string& text) {
    // Allocated with new because setMimeData hands ownership to the clipboard.
    auto* data = new QMimeData;
    // Converted to RGB32 so the one-bit picture goes out as an ordinary colour image.
    data->setImageData(PictureImage(picture).convertToFormat(QImage::Format_RGB32));
    // The text is taken as Latin-1 with an explicit length; empty text adds no text format at all.
    if (!text.empty()) data->setText(QString::fromLatin1(text.data(), qsizetype(text.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

std::string DocumentHostQt::EditCommandText(EditKind kind, bool redo) const {
    const char* name = "";
    switch (kind) {
        case EditKind::PenStroke:
            // QT_TRANSLATE_NOOP only marks the string for the translation tools; the lookup
            // happens after the switch.
            name = QT_TRANSLATE_NOOP("Edit", "Pen Stroke");
            break;
        case EditKind::RubberStroke:
            name = QT_TRANSLATE_NOOP("Edit", "Rubber Stroke");
            break;
        case EditKind::Line:
            name = QT_TRANSLATE_NOOP("Edit", "Line");
            break;
        case EditKind::Rectangle:
            name = QT_TRANSLATE_NOOP("Edit", "Rectangle");
            break;
        case EditKind::Fill:
            name = QT_TRANSLATE_NOOP("Edit", "Fill");
            break;
        case EditKind::Invert:
            name = QT_TRANSLATE_NOOP("Edit", "Invert");
            break;
        case EditKind::Rotate:
            name = QT_TRANSLATE_NOOP("Edit", "Rotate");
            break;
        case EditKind::Flip:
            name = QT_TRANSLATE_NOOP("Edit", "Flip");
            break;
        case EditKind::Scroll:
            name = QT_TRANSLATE_NOOP("Edit", "Scroll");
            break;
        case EditKind::Move:
            name = QT_TRANSLATE_NOOP("Edit", "Move");
            break;
        case EditKind::Cut:
            name = QT_TRANSLATE_NOOP("Edit", "Cut");
            break;
        case EditKind::Delete:
            name = QT_TRANSLATE_NOOP("Edit", "Delete");
            break;
        case EditKind::Paste:
            name = QT_TRANSLATE_NOOP("Edit", "Paste");
            break;
        case EditKind::Text:
            name = QT_TRANSLATE_NOOP("Edit", "Text");
            break;
        case EditKind::Crop:
            name = QT_TRANSLATE_NOOP("Edit", "Crop");
            break;
        case EditKind::Resize:
            name = QT_TRANSLATE_NOOP("Edit", "Resize");
            break;
        case EditKind::Threshold:
            name = QT_TRANSLATE_NOOP("Edit", "Threshold Change");
            break;
        case EditKind::Reimport:
            name = QT_TRANSLATE_NOOP("Edit", "Import Options");
            break;
        case EditKind::Reset:
            name = QT_TRANSLATE_NOOP("Edit", "Reset");
            break;
        case EditKind::NewPicture:
            name = QT_TRANSLATE_NOOP("Edit", "New Picture");
            break;
        case EditKind::DuplicatePicture:
            name = QT_TRANSLATE_NOOP("Edit", "Duplicate Picture");
            break;
        case EditKind::DeletePicture:
            name = QT_TRANSLATE_NOOP("Edit", "Delete Picture");
            break;
        case EditKind::MovePicture:
            name = QT_TRANSLATE_NOOP("Edit", "Move Picture");
            break;
    }
    // The marked name is looked up in context "Edit" and then wrapped in "Undo %1" or "Redo %1".
    // For example, Fill with redo set and no translation loaded gives "Redo Fill".
    const QString step = QCoreApplication::translate("Edit", name);
    return (redo ? QCoreApplication::translate("Edit", "Redo %1")
                 : QCoreApplication::translate("Edit", "Undo %1"))
        .arg(step)
        .toStdString();
}

}  // namespace pictoma
