/*
 * Builds the Import dialog, a screen preview beside a form of option controls, and keeps the two
 * in step. The constructor fills the controls once, from the given options or from the remembered
 * ones, and only then connects their change signals. After that, every change runs Refresh, which
 * reads the controls back into ImportOptions and asks the shared ImportSession for the result size
 * and the preview picture. accept keeps the options in m_result and under "Import/" in the
 * settings; Run and RunWithFrames wrap exec around this. Stored and Store turn options into
 * settings keys under a group prefix and back, for both the dialog-wide Remembered/Remember and
 * the per-file Kept/Keep.
 */
#include "ImportDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "QtText.h"

namespace pictoma {

namespace {

// Keys are joined to a group by plain concatenation, so this trailing slash yields "Import/size",
// "Import/threshold" and so on. A group passed to Kept or Keep is prefixed the same way, with no
// separator added.
const QString kGroup = QStringLiteral("Import/");

// Uses the multiplication sign, so {85, 64} reads "85 × 64".
QString SizeText(Size s) {
    return QStringLiteral("%1 \u00D7 %2").arg(s.width).arg(s.height);
}

// Original is handled after the switch, so it and any value outside the four cases are named
// "original". These are the names Store writes and Stored matches.
std::string_view SizeModeName(SizeMode mode) {
    switch (mode) {
        case SizeMode::Fit:
            return "fit";
        case SizeMode::Stretch:
            return "stretch";
        case SizeMode::Custom:
            return "custom";
        case SizeMode::Original:
            break;
    }
    return "original";
}

// Sets a combo box to the entry whose data is `value`.
void Select(QComboBox* box, int value) {
    // findData gives -1 when no entry carries `value`; max turns that into 0, so an unknown value
    // selects the first entry (Fit, None or White).
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

}  // namespace

// Wraps `source` in a new session of its own, so nothing the preview prepares is shared with a
// caller.
CImportDlg::CImportDlg(std::shared_ptr<const PictureSource> source, QSettings& settings,
                       std::optional<ImportOptions> initial, QWidget* parent)
    : CImportDlg(std::make_shared<ImportSession>(std::move(source)), settings, initial, parent) {}

CImportDlg::CImportDlg(std::shared_ptr<ImportSession> session, QSettings& settings,
                       std::optional<ImportOptions> initial, QWidget* parent)
    : QDialog(parent), m_session(std::move(session)), m_settings(settings) {
    setWindowTitle(QStringLiteral("Import Picture"));

    m_preview = new CScreenPreview(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    // Set once: the original size does not depend on any option.
    m_originalSize = new QLabel(SizeText(m_session->OriginalSize()), this);
    m_originalSize->setObjectName(QStringLiteral("originalSize"));
    m_resultSize = new QLabel(this);
    m_resultSize->setObjectName(QStringLiteral("resultSize"));

    m_sizeMode = new QComboBox(this);
    m_sizeMode->setObjectName(QStringLiteral("sizeMode"));
    m_sizeMode->addItem(QStringLiteral("Fit the screen, keep proportions"), int(SizeMode::Fit));
    m_sizeMode->addItem(QStringLiteral("Original size"), int(SizeMode::Original));
    m_sizeMode->addItem(QStringLiteral("Stretch to 128 \u00D7 64"), int(SizeMode::Stretch));
    m_sizeMode->addItem(QStringLiteral("Custom W \u00D7 H"), int(SizeMode::Custom));
    m_customWidth = new QSpinBox(this);
    m_customWidth->setObjectName(QStringLiteral("customWidth"));
    m_customHeight = new QSpinBox(this);
    m_customHeight->setObjectName(QStringLiteral("customHeight"));
    // The same range that Clamped applies to a custom side, so clamped options fit the spin boxes
    // unchanged.
    for (QSpinBox* box : {m_customWidth, m_customHeight})
        box->setRange(kMinImportSide, kMaxImportSide);

    m_threshold = new QSlider(Qt::Horizontal, this);
    m_threshold->setObjectName(QStringLiteral("threshold"));
    m_threshold->setRange(kMinImportThreshold, kMaxImportThreshold);
    m_thresholdValue = new QLabel(this);
    m_thresholdValue->setObjectName(QStringLiteral("thresholdValue"));
    // Reserves the width of four digits so the label does not resize the form as the value moves
    // between 0 and 255.
    m_thresholdValue->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")));

    m_dither = new QComboBox(this);
    m_dither->setObjectName(QStringLiteral("dither"));
    m_dither->addItem(QStringLiteral("None (threshold)"), int(Dither::None));
    m_dither->addItem(QStringLiteral("Floyd\u2013Steinberg"), int(Dither::FloydSteinberg));
    m_dither->addItem(QStringLiteral("Atkinson"), int(Dither::Atkinson));
    m_dither->addItem(QStringLiteral("Ordered (Bayer 8 \u00D7 8)"), int(Dither::Bayer));
    m_invert = new QCheckBox(QStringLiteral("&Invert"), this);
    m_invert->setObjectName(QStringLiteral("invert"));
    m_background = new QComboBox(this);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->addItem(QStringLiteral("White"), int(Background::White));
    m_background->addItem(QStringLiteral("Black"), int(Background::Black));

    auto* custom = new QHBoxLayout;
    custom->addWidget(m_customWidth);
    custom->addWidget(new QLabel(QStringLiteral("\u00D7"), this));
    custom->addWidget(m_customHeight);
    custom->addStretch();
    auto* threshold = new QHBoxLayout;
    threshold->addWidget(m_threshold, 1);
    threshold->addWidget(m_thresholdValue);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Original size:"), m_originalSize);
    form->addRow(QStringLiteral("Result size:"), m_resultSize);
    form->addRow(QStringLiteral("&Size:"), m_sizeMode);
    form->addRow(QString(), custom);
    auto* thresholdLabel = new QLabel(QStringLiteral("&Threshold:"), this);
    thresholdLabel->setBuddy(m_threshold);  // a row of a layout gets no buddy by itself
    form->addRow(thresholdLabel, threshold);
    form->addRow(QStringLiteral("&Dither:"), m_dither);
    form->addRow(QString(), m_invert);
    form->addRow(QStringLiteral("&Background:"), m_background);
    // The frames row stays hidden, with First frame checked, until OfferFrames is called with more
    // than one frame.
    m_frames = new QWidget(this);
    m_frames->setObjectName(QStringLiteral("frames"));
    m_firstFrame = new QRadioButton(QStringLiteral("&First frame"), m_frames);
    m_firstFrame->setObjectName(QStringLiteral("firstFrame"));
    m_firstFrame->setChecked(true);
    m_allFrames = new QRadioButton(QStringLiteral("A&ll frames"), m_frames);
    m_allFrames->setObjectName(QStringLiteral("allFrames"));
    auto* frames = new QHBoxLayout(m_frames);
    frames->setContentsMargins(0, 0, 0, 0);
    frames->addWidget(m_firstFrame);
    frames->addWidget(m_allFrames);
    frames->addStretch(1);
    form->addRow(m_frames);
    m_frames->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CImportDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CImportDlg::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(m_preview, 0, Qt::AlignTop);
    top->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);

    // Given options keep their size mode and are only clamped; without them, Remembered derives
    // the size mode from the picture.
    Show(initial ? Clamped(*initial) : Remembered(settings, m_session->OriginalSize()));

    // Connected only after Show, so filling the controls triggers no refresh, and Show's own
    // Refresh draws the first preview.
    auto refresh = [this] { Refresh(); };
    connect(m_sizeMode, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_customWidth, &QSpinBox::valueChanged, this, refresh);
    connect(m_customHeight, &QSpinBox::valueChanged, this, refresh);
    connect(m_threshold, &QSlider::valueChanged, this, refresh);
    connect(m_dither, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_invert, &QCheckBox::toggled, this, refresh);
    connect(m_background, &QComboBox::currentIndexChanged, this, refresh);
}

CImportDlg::~CImportDlg() = default;

std::optional<ImportOptions> CImportDlg::Run(std::shared_ptr<ImportSession> session,
                                             QSettings& settings,
                                             std::optional<ImportOptions> initial,
                                             QWidget* parent) {
    // Result() holds options only after accept, so Cancel or closing the dialog gives nullopt.
    CImportDlg dialog(std::move(session), settings, initial, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Result();
}

void CImportDlg::OfferFrames(int frames) {
    // With 0 or 1 frames the row is hidden and First frame is rechecked, so AllFrames reports
    // false. For 3 frames the choice reads "All 3 frames".
    m_frames->setVisible(frames > 1);
    m_allFrames->setText(QStringLiteral("A&ll %1 frames").arg(frames));
    if (frames <= 1) m_firstFrame->setChecked(true);
}

bool CImportDlg::AllFrames() const {
    // isHidden reflects only an explicit hide. isVisible would be false for every control until
    // the dialog itself is shown.
    return !m_frames->isHidden() && m_allFrames->isChecked();
}

std::optional<CImportDlg::FramesChoice> CImportDlg::RunWithFrames(
    std::shared_ptr<ImportSession> session, QSettings& settings,
    std::optional<ImportOptions> initial, int frames, QWidget* parent) {
    CImportDlg dialog(std::move(session), settings, initial, parent);
    dialog.OfferFrames(frames);
    // accept sets Result before exec returns Accepted, so the second test only matters if that
    // order changes.
    if (dialog.exec() != QDialog::Accepted || !dialog.Result()) return std::nullopt;
    return FramesChoice{*dialog.Result(), dialog.AllFrames()};
}

ImportOptions CImportDlg::Options() const {
    ImportOptions o;
    // Each combo entry carries its enum as int data, so casting back restores the enum. No
    // clamping is done here; the slider and spin-box ranges already keep the values in range.
    o.size = SizeMode(m_sizeMode->currentData().toInt());
    o.custom = {m_customWidth->value(), m_customHeight->value()};
    o.threshold = m_threshold->value();
    o.dither = Dither(m_dither->currentData().toInt());
    o.invert = m_invert->isChecked();
    o.background = Background(m_background->currentData().toInt());
    return o;
}

Picture CImportDlg::PreviewPicture() const {
    const ScreenResult& shown = m_preview->Layout();
    // An empty Picture when the preview holds no laid-out result.
    return shown ? shown.layout().picture : Picture();
}

void CImportDlg::Show(const ImportOptions& o) {
    m_showing = true;
    Select(m_sizeMode, int(o.size));
    m_customWidth->setValue(o.custom.width);
    m_customHeight->setValue(o.custom.height);
    m_threshold->setValue(o.threshold);
    Select(m_dither, int(o.dither));
    m_invert->setChecked(o.invert);
    Select(m_background, int(o.background));
    m_showing = false;
    Refresh();
}

void CImportDlg::Refresh() {
    // Skips the per-control signals while Show fills the controls; Show then refreshes once.
    if (m_showing) return;
    const ImportOptions o = Options();
    // The custom sides are only disabled outside Custom mode; their values are still read,
    // remembered and stored.
    const bool custom = o.size == SizeMode::Custom;
    m_customWidth->setEnabled(custom);
    m_customHeight->setEnabled(custom);
    m_thresholdValue->setText(QString::number(o.threshold));
    // Both the size and the preview come from the session, which is where the picture is actually
    // made.
    m_resultSize->setText(SizeText(m_session->ResultSize(o)));
    const Picture preview = m_session->Preview(o);
    // The preview is placed centred on the screen for its own size.
    m_preview->ShowPicture(preview, CentredPosition(preview.width, preview.height));
}

void CImportDlg::accept() {
    const ImportOptions o = Options();
    // Set before QDialog::accept, so exec's Accepted result always finds Result filled.
    m_result = o;
    // The size mode is stored as chosen; Remembered later keeps it only if it is Stretch or
    // Custom.
    Remember(m_settings, o);
    QDialog::accept();
}

namespace {

// The options kept under `group`, the size mode as it was stored (nullopt when none was).
std::pair<ImportOptions, std::optional<SizeMode>> Stored(QSettings& settings,
                                                         const QString& group) {
    // Nothing is clamped here; Remembered and Kept pass the result through Clamped.
    ImportOptions o;
    const auto text = [&](const char* key, std::string_view fallback) {
        return settings.value(group + QLatin1String(key), Latin1(fallback))
            .toString()
            .toStdString();
    };
    std::optional<SizeMode> size;
    // The fallback "" matches no mode name, so a missing or unknown size key leaves `size` as
    // nullopt.
    const std::string mode = text("size", "");
    for (const SizeMode m :
         {SizeMode::Original, SizeMode::Fit, SizeMode::Stretch, SizeMode::Custom})
        if (mode == SizeModeName(m)) size = m;
    // Missing numeric keys fall back to the ImportOptions defaults.
    o.custom.width = settings.value(group + QStringLiteral("customWidth"), o.custom.width).toInt();
    o.custom.height =
        settings.value(group + QStringLiteral("customHeight"), o.custom.height).toInt();
    o.threshold = settings.value(group + QStringLiteral("threshold"), o.threshold).toInt();
    // A stored name that ParseDither does not know gives None, and an unknown background gives
    // White.
    o.dither = ParseDither(text("dither", DitherName(o.dither))).value_or(Dither::None);
    o.invert = settings.value(group + QStringLiteral("invert"), false).toBool();
    o.background = ParseBackground(text("background", BackgroundName(o.background)))
                       .value_or(Background::White);
    return {o, size};
}

// Enums are written by name rather than by number, and all seven keys are written every time.
void Store(QSettings& settings, const QString& group, const ImportOptions& o) {
    settings.setValue(group + QStringLiteral("size"), Latin1(SizeModeName(o.size)));
    settings.setValue(group + QStringLiteral("customWidth"), o.custom.width);
    settings.setValue(group + QStringLiteral("customHeight"), o.custom.height);
    settings.setValue(group + QStringLiteral("threshold"), o.threshold);
    settings.setValue(group + QStringLiteral("dither"), Latin1(DitherName(o.dither)));
    settings.setValue(group + QStringLiteral("invert"), o.invert);
    settings.setValue(group + QStringLiteral("background"), Latin1(BackgroundName(o.background)));
}

}  // namespace

ImportOptions CImportDlg::Remembered(QSettings& settings, Size original) {
    auto [o, size] = Stored(settings, kGroup);
    // Fit or Original follow the picture; Stretch and Custom were chosen for their own sake.
    o.size =
        size == SizeMode::Stretch || size == SizeMode::Custom ? *size : DefaultSizeMode(original);
    return Clamped(o);
}

void CImportDlg::Remember(QSettings& settings, const ImportOptions& o) {
    Store(settings, kGroup, o);
}

std::optional<ImportOptions> CImportDlg::Kept(QSettings& settings, const QString& group) {
    auto [o, size] = Stored(settings, group);
    // A group without a readable size key counts as holding no options, even if other keys exist.
    if (!size) return std::nullopt;
    // The stored mode is taken exactly, unlike Remembered, which re-derives Fit and Original.
    o.size = *size;
    return Clamped(o);
}

void CImportDlg::Keep(QSettings& settings, const QString& group, const ImportOptions& o) {
    Store(settings, group, o);
}

}  // namespace pictoma
