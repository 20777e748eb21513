#pragma once
// The windowed side of a run: message boxes, the open-file dialog, the Comm Properties dialog
// and the progress window.

#include <QIcon>
#include <QStringList>
#include <memory>

class QTimer;

#include "PortDevice.h"
#include "Program.h"

namespace vantrel {

class ProgressDlg;

// The program's icon, drawn at 16 x 16 and 32 x 32.
QIcon LookupIcon();

// The open-file dialog's filters: lookup data files first (any case of ".txt" where file names
// are case-sensitive), then all files.
QStringList LookupFileFilters();

class QtHost final : public Host {
public:
    // `settings`: where the port and rate confirmed last are kept (besides the folder).
    explicit QtHost(SettingsPlace settings = {});
    ~QtHost() override;

    MsgAnswer Message(std::string_view text, std::string_view title, MsgIcon icon,
                      MsgButtons buttons) override;
    // The reason goes in the box's informative text, beneath the message.
    MsgAnswer MessageWithReason(std::string_view text, std::string_view reason,
                                std::string_view title, MsgIcon icon, MsgButtons buttons) override;
    void Open() override;
    void SetPosition(int percent) override;
    void Close() override;
    // Shows the progress window, with its bar at 0, already while the terminal is waited for.
    void Status(std::string_view text) override;
    // True after Cancel, Escape or the close box, or once SIGINT or SIGTERM arrived (when
    // they are caught): a signal also closes the dialog or message box that is open.
    bool CancelRequested() override;
    std::optional<std::string> ChooseFile(const std::string& initialDir) override;
    // Presets the port and rate chosen last (unless `link` names a device) and remembers the
    // confirmed ones in the per-user settings.
    std::optional<LinkSettings> AskLinkSettings(const LinkSettings& link) override;

    // The progress window while one is shown, for tests.
    ProgressDlg* Progress() const { return progress_.get(); }

private:
    void ShowProgress();
    void CheckSignal();

    SettingsPlace settings_;
    std::unique_ptr<QTimer> signalCheck_;
    std::unique_ptr<ProgressDlg> progress_;
    bool sinkOpen_ = false;  // the attempt opened the progress display
    bool cancelled_ = false;
};

// The choice of port and rate that the next interactive run starts from: in the settings file
// beside the folder where it holds key=value lines, else (Windows, where "vantrel.ini" keeps only
// the folder) in the per-user settings.
LinkSettings RememberedLink(const LinkSettings& fallback, const std::vector<PortChoice>& choices,
                            const SettingsPlace& place);
void RememberLink(const LinkSettings& link, const SettingsPlace& place);

}  // namespace vantrel
