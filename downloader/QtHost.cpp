/*
 * Serves the windowed run: message boxes, the open-file dialog, the link-settings dialog and a
 * progress window, with cancellation. A 100 ms timer polls for a caught signal; on one it marks
 * the run cancelled, closes the progress window and rejects the active modal dialog. The progress
 * window is created by Open or a non-empty Status and destroyed by Close, or by an empty Status
 * when Open has not been called. The port and rate last confirmed live either in a key=value
 * settings file or in Qt's per-user settings.
 */
#include "QtHost.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QTimer>
#include <algorithm>

#include "CommPropertiesDlg.h"
#include "Console.h"
#include "MessageBoxQt.h"
#include "ProgressDlg.h"
#include "Protocol.h"
#include "QtPathText.h"
#include "QtSerialPort.h"

namespace vantrel {

namespace {

// Texts and paths held as std::string: the local encoding on Linux, UTF-8 on Windows.
QString FromLocal(std::string_view s) {
#ifdef _WIN32
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
#else
    return QString::fromLocal8Bit(s.data(), qsizetype(s.size()));
#endif
}

// A hand-held terminal with a download arrow, in colours of the 16-colour palette.
QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Drawing uses a 16-unit grid; at size 32 the scale is 2, so the body rectangle covers 20 x 28
    // pixels.
    const double s = size / 16.0;
    p.scale(s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x80, 0x80));
    p.drawRect(QRectF(3, 1, 10, 14));
    p.setBrush(QColor(0x00, 0x80, 0x00));
    p.drawRect(QRectF(4, 2, 8, 6));
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    // Keypad of two rows of three keys; the last key's rectangle starts at (10, 12.5).
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(4 + col * 3, 10 + row * 2.5, 2, 1.5));
    }
    p.setBrush(QColor(0xFF, 0xFF, 0x00));
    const QPointF arrow[] = {{6.5, 3}, {9.5, 3}, {9.5, 5}, {11, 5}, {8, 7.5}, {5, 5}, {6.5, 5}};
    p.drawPolygon(arrow, 7);
    return pixmap;
}

}  // namespace

QIcon LookupIcon() {
    QIcon icon;
    icon.addPixmap(DrawIcon(16));
    icon.addPixmap(DrawIcon(32));
    return icon;
}

QStringList LookupFileFilters() {
#ifdef _WIN32
    return {"Lookup data files {*.TXT} (*.TXT)", "All files {*.*} (*.*)"};
#else
    // "(*)" also matches names without a dot, which "*.*" would miss here.
    return {"Lookup data files {*.TXT} (*.TXT *.txt *.Txt)", "All files {*.*} (*)"};
#endif
}

QtHost::QtHost(SettingsPlace settings) : settings_(std::move(settings)) {
    // A signal cannot end a modal loop itself; the loops that run while the program waits (its
    // dialogs, message boxes and the waits for the terminal) look for it a few times a second.
    signalCheck_ = std::make_unique<QTimer>();
    // Ten checks a second bound the delay between a signal and the dialog closing.
    signalCheck_->setInterval(100);
    QObject::connect(signalCheck_.get(), &QTimer::timeout, [this] { CheckSignal(); });
    signalCheck_->start();
}

QtHost::~QtHost() = default;

bool QtHost::CancelRequested() {
    return cancelled_ || CancelSignalled();
}

void QtHost::CheckSignal() {
    // Once cancelled_ is set, later ticks return at once, so the active dialog is rejected a
    // single time.
    if (!CancelSignalled() || cancelled_) return;
    cancelled_ = true;
    if (progress_) progress_->close();  // shows that the download is stopping
    // Only a modal widget derived from QDialog is rejected; a cast to null leaves other modal
    // widgets open.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->reject();
    }
}

MsgAnswer QtHost::Message(std::string_view text, std::string_view title, MsgIcon icon,
                          MsgButtons buttons) {
    return MessageWithReason(text, {}, title, icon, buttons);
}

MsgAnswer QtHost::MessageWithReason(std::string_view text, std::string_view reason,
                                    std::string_view title, MsgIcon icon, MsgButtons buttons) {
    return pictoma::ShowMessageBox(nullptr, FromLocal(title), FromLocal(text), icon, buttons,
                                   FromLocal(reason));
}

void QtHost::ShowProgress() {
    // An existing window is kept as it is, which is why Open resets the bar itself after this
    // call.
    if (progress_) return;
    progress_ = std::make_unique<ProgressDlg>();
    progress_->setWindowIcon(LookupIcon());
    // The window's Cancel only sets the flag; the run sees it through CancelRequested.
    QObject::connect(progress_.get(), &ProgressDlg::cancelRequested, [this] { cancelled_ = true; });
    progress_->show();
    progress_->SetPosition(0);
}

void QtHost::Open() {
    ShowProgress();
    sinkOpen_ = true;
    progress_->SetPosition(0);
}

void QtHost::SetPosition(int percent) {
    if (progress_) progress_->SetPosition(percent);
}

void QtHost::Close() {
    sinkOpen_ = false;
    // Destroying the window also drops the Cancel connection made in ShowProgress.
    progress_.reset();
}

void QtHost::Status(std::string_view text) {
    if (text.empty()) {
        // The handshakes went unanswered: the window goes before the message comes.
        if (!sinkOpen_) progress_.reset();
        return;
    }
    ShowProgress();
    progress_->SetStatus(FromLocal(text));
}

std::optional<std::string> QtHost::ChooseFile(const std::string& initialDir) {
    QFileDialog dialog(nullptr);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The list shows the filters' own names; the patterns behind them stay hidden.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(LookupFileFilters());
    dialog.selectNameFilter(LookupFileFilters().front());
    dialog.setDirectory(FromLocal(initialDir));
    dialog.setDefaultSuffix("TXT");
    // A rejected dialog, or an accepted one with no file selected, yields no path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return pictoma::PathTextFromQt(dialog.selectedFiles().front());
}

std::optional<LinkSettings> QtHost::AskLinkSettings(const LinkSettings& link) {
    std::vector<PortChoice> choices = SystemPortChoices();
    // Settings are saved only when the dialog is confirmed, so cancelling leaves the remembered
    // choice as it was.
    const LinkSettings preset = RememberedLink(link, choices, settings_);
    std::optional<LinkSettings> confirmed =
        CommPropertiesDlg::Ask(preset, std::move(choices), QApplication::focusWidget());
    if (confirmed) RememberLink(*confirmed, settings_);
    return confirmed;
}

LinkSettings RememberedLink(const LinkSettings& fallback, const std::vector<PortChoice>& choices,
                            const SettingsPlace& place) {
    LinkSettings link = fallback;
    std::optional<std::string> port, rate;
    if (place.keyed) {
        port = ReadSetting(place.file, "port");
        rate = ReadSetting(place.file, "rate");
    } else {
        QSettings settings(QSettings::defaultFormat(), QSettings::UserScope, "vantrel", "vantrel");
        if (settings.contains("port")) port = settings.value("port").toString().toStdString();
        if (settings.contains("rate")) rate = settings.value("rate").toString().toStdString();
    }
    // A device already named by the fallback wins over the stored port; a negative choice index
    // becomes 0.
    if (link.device.empty() && port) {
        const PortChoice choice = ChoiceForText(*port, choices);
        link.portIndex = std::max(choice.portIndex, 0);
        link.device = choice.device;
    }
    // The rate must be one digit below kRates.size(): with five rates "3" sets index 3, while "7",
    // "12" or "" leave the fallback's index.
    if (rate && rate->size() == 1 && (*rate)[0] >= '0' && (*rate)[0] < char('0' + kRates.size())) {
        link.rateIndex = (*rate)[0] - '0';
    }
    return link;
}

void RememberLink(const LinkSettings& link, const SettingsPlace& place) {
    // The device path is stored when set, else the port's name from its index; RememberedLink maps
    // either back through ChoiceForText.
    const std::string port = link.device.empty() ? PortName(link.portIndex) : link.device;
    if (place.keyed) {
        WriteSetting(place.file, "port", port);
        WriteSetting(place.file, "rate", std::to_string(link.rateIndex));
        return;
    }
    QSettings settings(QSettings::defaultFormat(), QSettings::UserScope, "vantrel", "vantrel");
    settings.setValue("port", QString::fromStdString(port));
    // Stored as a number; reading it back as text gives the one digit that RememberedLink accepts
    // while the index is below 10.
    settings.setValue("rate", link.rateIndex);
}

}  // namespace vantrel
