#pragma once
// An SVG made safe to render: Qt's renderer loads every <image> it names, from any file the account
// can read (a FIFO blocks it for ever), and decodes embedded images whatever their size, with no
// option to stop either. So the document is read here first and written out again with only what
// draws from its own bytes.

#include <QByteArray>
#include <QString>

namespace pictoma {

// The most text an SVG may have, after decompression for SVGZ.
constexpr qint64 kMaxSvgBytes = qint64(64) * 1024 * 1024;

struct CleanSvg {
    QByteArray text;      // the cleaned document, UTF-8; empty when `error` is set
    QString error;        // why the document cannot be used (the reason alone, no name)
    int leftOut = 0;      // references to other files that were dropped
    qint64 embedded = 0;  // what the embedded images take to decode and draw, in bytes
};

// `svg` (plain or gzip-compressed, at most kMaxSvgBytes of text either way) rewritten without
// comments, processing instructions and the document type, with every <image> whose reference is
// not an embedded "data:" URI dropped with its content, and every other element's reference to
// anything but a fragment of this document ("#id") removed. An embedded SVG image is cleaned in
// turn (a few levels deep, deeper ones dropped). Each embedded raster image's size is read from
// its header without decoding it; the document is refused when one image alone, or all together,
// would take more than `limitBytes` to decode and draw.
CleanSvg CleanSvgText(const QByteArray& svg, qint64 limitBytes);

}  // namespace pictoma
