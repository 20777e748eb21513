/*
 * Loads and saves the Text tool's font in QSettings, and builds the tool bar whose font box, size
 * spin box and Bold check box edit that font. The constructor shows the initial font through
 * SetFont before it connects the controls. Every later control change, and SetFont itself, ends in
 * Changed. Changed compares the controls' font with m_shown, so FontChanged fires once for each
 * real change.
 */
#include "TextToolBar.h"

#include <algorithm>

#include <QSignalBlocker>

namespace pictoma {

TextFont RememberedTextFont(const QSettings& settings) {
    TextFont font = DefaultTextFont();
    const QString family = settings.value(QString::fromUtf8(kTextFamilySetting)).toString();
    if (!family.isEmpty()) font.family = family;
    // toInt sets `whole` only when the stored value reads as an integer; a size outside the
    // offered range keeps the default size rather than being clamped.
    bool whole = false;
    const int size = settings.value(QString::fromUtf8(kTextSizeSetting)).toInt(&whole);
    if (whole && size >= kMinTextPixels && size <= kMaxTextPixels) font.pixelSize = size;
    font.bold = settings.value(QString::fromUtf8(kTextBoldSetting), false).toBool();
    return font;
}

void RememberTextFont(QSettings& settings, const TextFont& font) {
    settings.setValue(QString::fromUtf8(kTextFamilySetting), font.family);
    settings.setValue(QString::fromUtf8(kTextSizeSetting), font.pixelSize);
    settings.setValue(QString::fromUtf8(kTextBoldSetting), font.bold);
}

CTextToolBar::CTextToolBar(const TextFont& initial, QWidget* parent)
    : QToolBar(QStringLiteral("Text"), parent),
      m_family(new QFontComboBox(this)),
      m_size(new QSpinBox(this)),
      m_bold(new QCheckBox(QStringLiteral("Bold"), this)) {
    setObjectName(QStringLiteral("textToolBar"));
    m_family->setObjectName(QStringLiteral("textFamily"));
    m_family->setToolTip(QStringLiteral("Font of the text"));
    m_size->setObjectName(QStringLiteral("textSize"));
    m_size->setRange(kMinTextPixels, kMaxTextPixels);
    m_size->setSuffix(QStringLiteral(" px"));
    m_size->setToolTip(QStringLiteral("Height of the font in pixels"));
    m_bold->setObjectName(QStringLiteral("textBold"));

    addWidget(m_family);
    addWidget(m_size);
    addWidget(m_bold);

    // SetFont runs before the connections; its own Changed call sets m_shown and may emit
    // FontChanged inside the constructor, before any caller has connected.
    SetFont(initial);
    connect(m_family, &QFontComboBox::currentFontChanged, this, &CTextToolBar::Changed);
    connect(m_size, &QSpinBox::valueChanged, this, &CTextToolBar::Changed);
    connect(m_bold, &QCheckBox::toggled, this, &CTextToolBar::Changed);
}

TextFont CTextToolBar::Font() const {
    return TextFont{m_family->currentFont().family(), m_size->value(), m_bold->isChecked()};
}

void CTextToolBar::SetFont(const TextFont& font) {
    {
        const QSignalBlocker blockFamily(m_family);
        const QSignalBlocker blockSize(m_size);
        const QSignalBlocker blockBold(m_bold);
        m_family->setCurrentFont(QFont(font.family));
        m_size->setValue(std::clamp(font.pixelSize, kMinTextPixels, kMaxTextPixels));
        m_bold->setChecked(font.bold);
    }
    Changed();
}

void CTextToolBar::Changed() {
    const TextFont now = Font();
    // A font equal to the last one announced emits nothing, for example SetFont with the current
    // font.
    if (now == m_shown) return;
    m_shown = now;
    emit FontChanged(now);
}

}  // namespace pictoma
