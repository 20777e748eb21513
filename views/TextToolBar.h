#pragma once
// The Text tool's tool bar: font family (any installed font), size in whole pixels and Bold. It
// only collects the choice and announces every change; the canvas draws the text.

#include <QCheckBox>
#include <QFontComboBox>
#include <QSettings>
#include <QSpinBox>
#include <QToolBar>

#include "PixelText.h"

namespace pictoma {

// Settings keys of the last font used for text.
inline constexpr char kTextFamilySetting[] = "Text/Family";
inline constexpr char kTextSizeSetting[] = "Text/Size";
inline constexpr char kTextBoldSetting[] = "Text/Bold";

// The font kept in `settings`; DefaultTextFont() for what is missing or unreadable (an empty
// family, a size that is not a whole number in kMinTextPixels..kMaxTextPixels).
TextFont RememberedTextFont(const QSettings& settings);
// Keeps `font` in `settings` for the next RememberedTextFont.
void RememberTextFont(QSettings& settings, const TextFont& font);

class CTextToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CTextToolBar(const TextFont& initial, QWidget* parent = nullptr);

    // The font as the controls show it: the family is the one the font box shows, which is Qt's
    // nearest installed family when the requested one is missing.
    TextFont Font() const;
    // Shows `font` in the controls (size brought into range); emits FontChanged once if that
    // changed anything.
    void SetFont(const TextFont& font);

    QFontComboBox* FamilyBox() const { return m_family; }
    QSpinBox* SizeBox() const { return m_size; }
    QCheckBox* BoldBox() const { return m_bold; }

signals:
    // After every change of family, size or bold, by the user or by SetFont.
    void FontChanged(const pictoma::TextFont& font);

private:
    void Changed();

    QFontComboBox* m_family;
    QSpinBox* m_size;
    QCheckBox* m_bold;
    TextFont m_shown;  // what FontChanged announced last, so that one change is announced once
};

}  // namespace pictoma
