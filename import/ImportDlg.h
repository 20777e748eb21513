#pragma once
// The Import dialog: the options of the import pipeline with a live preview of the result on the
// terminal's screen. It only collects options; every picture is made by the core (ImportSession).

#include <QDialog>
#include <QSettings>
#include <QWidget>
#include <memory>
#include <optional>

#include "ImportSession.h"
#include "ScreenPreview.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace pictoma {

class CImportDlg : public QDialog {
    Q_OBJECT
public:
    // `source` must not be null. The options start as `initial` when given (the document's
    // current ones), else as last accepted (`settings`), with the size mode by the picture:
    // Fit the screen when it is larger than the screen, Original size otherwise; a Stretch or
    // Custom choice is remembered.
    // The dialog works in `session`, which the caller goes on converting with: what the preview
    // prepared (an SVG rendered, the picture composited and scaled) is done once.
    CImportDlg(std::shared_ptr<ImportSession> session, QSettings& settings,
               std::optional<ImportOptions> initial = std::nullopt, QWidget* parent = nullptr);
    CImportDlg(std::shared_ptr<const PictureSource> source, QSettings& settings,
               std::optional<ImportOptions> initial = std::nullopt, QWidget* parent = nullptr);
    ~CImportDlg() override;

    // Shows the dialog; the options on OK, nullopt on Cancel.
    static std::optional<ImportOptions> Run(std::shared_ptr<ImportSession> session,
                                            QSettings& settings,
                                            std::optional<ImportOptions> initial = std::nullopt,
                                            QWidget* parent = nullptr);

    // A picture of `frames` frames (an animated GIF, a multi-page TIFF): offers "All frames"
    // beside "First frame" (the first is chosen); one frame or none offers nothing.
    void OfferFrames(int frames);
    // "All frames" is offered and chosen.
    bool AllFrames() const;
    // What Run gives with the frames offered: the options, and whether all frames are taken.
    struct FramesChoice {
        ImportOptions options;
        bool allFrames = false;
    };
    static std::optional<FramesChoice> RunWithFrames(std::shared_ptr<ImportSession> session,
                                                     QSettings& settings,
                                                     std::optional<ImportOptions> initial,
                                                     int frames, QWidget* parent = nullptr);

    // The options the controls show now.
    ImportOptions Options() const;
    // What the preview shows now: the top-left 128 x 64 of the result.
    Picture PreviewPicture() const;
    // After OK: the options; nullopt before, or after Cancel.
    const std::optional<ImportOptions>& Result() const { return m_result; }
    const std::shared_ptr<ImportSession>& Session() const { return m_session; }

    // The options a dialog for a picture of `original` size starts with, from `settings`: the
    // size mode by the picture unless it was Stretch or Custom.
    static ImportOptions Remembered(QSettings& settings, Size original);
    static void Remember(QSettings& settings, const ImportOptions& options);
    // The options of one imported file, kept under `group` exactly as they were (a recent
    // file's); nullopt when none are kept there.
    static std::optional<ImportOptions> Kept(QSettings& settings, const QString& group);
    static void Keep(QSettings& settings, const QString& group, const ImportOptions& options);

    void accept() override;

private:
    void Show(const ImportOptions& options);
    void Refresh();

    std::shared_ptr<ImportSession> m_session;
    QSettings& m_settings;
    std::optional<ImportOptions> m_result;
    bool m_showing = false;  // controls being set: no refresh per control

    CScreenPreview* m_preview;  // the result where Export starts it: centred on the screen
    QLabel* m_originalSize;
    QLabel* m_resultSize;
    QComboBox* m_sizeMode;
    QSpinBox* m_customWidth;
    QSpinBox* m_customHeight;
    QSlider* m_threshold;
    QLabel* m_thresholdValue;
    QComboBox* m_dither;
    QCheckBox* m_invert;
    QComboBox* m_background;
    QWidget* m_frames;  // the row of the two choices below, shown when offered
    QRadioButton* m_firstFrame;
    QRadioButton* m_allFrames;
};

}  // namespace pictoma
