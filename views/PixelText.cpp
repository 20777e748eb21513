#include "PixelText.h"

#include <algorithm>
#include <cstring>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QStringList>

namespace pictoma {
namespace {

constexpr int kInkBelow = 128;  // a raster pixel darker than this is ink

QFont QtFont(const TextFont& font, bool bold) {
    QFont f(font.family);
    f.setPixelSize(std::clamp(font.pixelSize, kMinTextPixels, kMaxTextPixels));
    f.setBold(bold);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    return f;
}

struct Raster {
    QImage image;  // Format_Grayscale8, white paper, black ink
    QRect box;     // the text's box within the image
    int baseline = 0;
};

// Draws the lines with a margin of one em around the text's box, room for every overhang.
Raster Draw(const QStringList& lines, const QFont& font) {
    const QFontMetrics metrics(font);
    const int margin = font.pixelSize();
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QString& line : lines) {
        if (height >= kMaxTextSide) break;
        width = std::max(width, metrics.horizontalAdvance(line));
        height = shown * metrics.lineSpacing() + metrics.height();
        ++shown;
    }
    width = std::min(width, kMaxTextSide);
    height = std::min(height, kMaxTextSide);

    Raster r;
    r.box = QRect(margin, margin, width, height);
    r.baseline = metrics.ascent();
    r.image = QImage(width + 2 * margin, height + 2 * margin, QImage::Format_Grayscale8);
    r.image.fill(Qt::white);
    QPainter painter(&r.image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    for (int i = 0; i < shown; ++i)
        painter.drawText(margin, margin + i * metrics.lineSpacing() + metrics.ascent(), lines[i]);
    return r;
}

bool SameImage(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width())) != 0)
            return false;
    }
    return true;
}

// Every ink pixel also inks its right neighbour: the classic bold of a pixel font.
void Embolden(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = image.width() - 1; x > 0; --x)
            row[x] = std::min(row[x], row[x - 1]);
    }
}

QStringList Lines(std::string_view utf8) {
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

Raster RasterOf(std::string_view utf8, const TextFont& font) {
    const QStringList lines = Lines(utf8);
    Raster r = Draw(lines, QtFont(font, font.bold));
    // Qt does not embolden a fixed-pitch font that has no bold face (the pixel font is one): the
    // bold request then draws exactly the regular glyphs.
    if (font.bold && SameImage(r.image, Draw(lines, QtFont(font, false)).image)) Embolden(r.image);
    return r;
}

// The smallest rectangle holding every ink pixel; empty when there is none.
QRect InkBounds(const QImage& image) {
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] >= kInkBelow) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

TextFont DefaultTextFont() {
    return TextFont{QString::fromUtf8(kPixelFontFamily), kPixelFontSize, false};
}

QImage TextRaster(std::string_view utf8, const TextFont& font) {
    return RasterOf(utf8, font).image;
}

TextMask RenderText(std::string_view utf8, const TextFont& font) {
    const Raster r = RasterOf(utf8, font);
    const QRect ink = InkBounds(r.image);
    QRect cover = r.box.width() > 0 ? r.box : QRect();
    if (!ink.isEmpty()) cover = cover.isEmpty() ? ink : cover.united(ink);

    TextMask out;
    out.baseline = r.baseline;
    if (cover.isEmpty()) return out;
    out.mask = Picture(cover.width(), cover.height());
    out.originX = r.box.left() - cover.left();
    out.originY = r.box.top() - cover.top();
    for (int y = 0; y < cover.height(); ++y) {
        const uchar* row = r.image.constScanLine(cover.top() + y) + cover.left();
        mono::PackRow(out.mask.Row(y), cover.width(), [row](int x) { return row[x] < kInkBelow; });
    }
    return out;
}

}  // namespace pictoma
