/*
 * Converts layouts measured in dialog units into pixels for one font. The constructor measures the
 * font once into horizontal and vertical bases. Rect and Size scale each measure by its base, a
 * quarter across and an eighth down, with the free functions building a DialogUnits for a single
 * use.
 */
#include "DialogUnits.h"

#include <QFontMetrics>
#include <algorithm>

namespace pictoma {

namespace {

int Scale(int units, int base, int per) {
    // Adding half the divisor before dividing rounds to the nearest pixel. For 5 units, base 7 and
    // per 4: (35 + 2) / 4 = 9, for 8.75.
    return (units * base + per / 2) / per;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int alphabet = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseX = std::max(1, (alphabet / 26 + 1) / 2);
    // Both bases are at least 1, so no measure of a non-zero size collapses to zero because of an
    // empty font metric.
    m_baseY = std::max(1, fm.height());
}

QRect DialogUnits::Rect(int x, int y, int w, int h) const {
    return QRect(Scale(x, m_baseX, 4), Scale(y, m_baseY, 8), Scale(w, m_baseX, 4),
                 Scale(h, m_baseY, 8));
}

QSize DialogUnits::Size(int w, int h) const {
    return QSize(Scale(w, m_baseX, 4), Scale(h, m_baseY, 8));
}

QRect DialogRect(const QFont& font, int x, int y, int w, int h) {
    return DialogUnits(font).Rect(x, y, w, h);
}

QSize DialogSize(const QFont& font, int w, int h) {
    return DialogUnits(font).Size(w, h);
}

}  // namespace pictoma
