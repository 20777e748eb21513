#pragma once
// Dialog layouts given in dialog units: a quarter of the font's average character width across,
// an eighth of its character height down, so a dialog keeps its proportions with any font. Each
// measure is rounded to the nearest pixel.

#include <QFont>
#include <QRect>
#include <QSize>

namespace pictoma {

// The units of one font, measured once for a dialog's many controls.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    // The rectangle (x, y, w, h) in dialog units, in pixels.
    QRect Rect(int x, int y, int w, int h) const;
    // The size w x h in dialog units, in pixels.
    QSize Size(int w, int h) const;

private:
    int m_baseX;
    int m_baseY;
};

// The same for a single measure.
QRect DialogRect(const QFont& font, int x, int y, int w, int h);
QSize DialogSize(const QFont& font, int w, int h);

}  // namespace pictoma
