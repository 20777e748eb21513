/*
 * Gzip-compressed SVG is inflated first; the text is then read as an XML stream and written out
 * again one element at a time, leaving out comments, processing instructions and the document
 * type. Image elements whose reference is not a data URI are dropped with their content, and other
 * elements lose every reference that is not a "#" fragment. Cleaner holds the state that all
 * levels of nesting share: the byte limit, the count of dropped references, the running total for
 * embedded images, and the first error. Once that error is set, every caller returns empty. An
 * embedded SVG is cleaned through Clean at the next depth and base64-encoded again.
 */
#include "SvgClean.h"

#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace pictoma {

namespace {

// An SVG embedded in an SVG embedded in ... : deeper than this is refused.
constexpr int kMaxNesting = 4;

// The two-byte gzip signature; any other bytes are taken as plain SVG text.
bool IsGzip(const QByteArray& bytes) {
    return bytes.startsWith("\x1f\x8b");
}

// The text of a gzip stream, at most kMaxSvgBytes; sets `error` when it is longer or broken.
QByteArray Gunzip(const QByteArray& gz, QString& error) {
    z_stream z{};
    // 16 + MAX_WBITS makes zlib expect a gzip header and trailer rather than a bare zlib stream.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        error = QStringLiteral("cannot decompress it");
        return {};
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.constData()));
    z.avail_in = uInt(gz.size());
    QByteArray text;
    constexpr qsizetype kChunk = 1 << 20;
    int status = Z_OK;
    while (status == Z_OK) {
        // The limit is checked before each chunk, so the text can pass kMaxSvgBytes by up to one
        // chunk (1 MiB) before the loop stops; the check after the loop catches that.
        if (text.size() > kMaxSvgBytes) break;
        const qsizetype used = text.size();
        text.resize(used + kChunk);
        z.next_out = reinterpret_cast<Bytef*>(text.data() + used);
        z.avail_out = uInt(kChunk);
        status = inflate(&z, Z_NO_FLUSH);
        // This trims to what inflate wrote: if 300 bytes were written, avail_out is kChunk - 300
        // and the size becomes used + 300.
        text.resize(used + kChunk - qsizetype(z.avail_out));
        // Z_BUF_ERROR with no input left means inflate can make no further progress.
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // the stream stops short
    }
    inflateEnd(&z);
    // Size is tested before status because stopping at the limit leaves status at Z_OK, which
    // would otherwise be reported as damage.
    if (text.size() > kMaxSvgBytes) {
        error = QStringLiteral("more than %1 MiB of SVG text once decompressed")
                    .arg(kMaxSvgBytes >> 20);
        return {};
    }
    if (status != Z_STREAM_END) {
        error = QStringLiteral("its compressed data is damaged or cut short");
        return {};
    }
    return text;
}

QStringView LocalName(QStringView qualified) {
    // For "xlink:href" this gives "href". Prefixes are kept because namespace processing is off,
    // so any prefix matches.
    const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

bool IsHref(const QXmlStreamAttribute& a) {
    return LocalName(a.qualifiedName()) == QLatin1String("href");
}

// Exactly what the renderer takes for an embedded image: everything from "data", but only what
// follows the last "base64," is decoded.
bool IsEmbedded(QStringView href) {
    // The test is case-sensitive, so a reference starting "DATA:" is not embedded and its image is
    // dropped.
    return href.startsWith(QLatin1String("data:"));
}

struct Cleaner {
    // Bytes allowed for one embedded image, and also for all of them together.
    qint64 limit = 0;
    // References dropped, across every nesting level.
    int leftOut = 0;
    qint64 embedded = 0;
    QString error;

    QString TooLarge(QSize size) const {
        return QStringLiteral(
                   "an image embedded in it is %1 x %2 pixels, more than the %3 MiB "
                   "it may take to decode")
            .arg(size.width())
            .arg(size.height())
            .arg(limit >> 20);
    }

    // Counts what the renderer spends on the embedded image `href` and gives the reference to
    // keep: the same, or a cleaned copy for an SVG. Empty, with `error` set, when it is refused.
    QString Embedded(const QString& href, int depth) {
        // The last "base64," is used, and the + 7 below skips its seven characters.
        const qsizetype at = href.lastIndexOf(QLatin1String("base64,"));
        if (at < 0) return href;  // not base64: the renderer draws nothing from it
        QByteArray payload = QByteArray::fromBase64(href.mid(at + 7).toLatin1());
        QBuffer buffer(&payload);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);  // found as the renderer finds it, by its content
        // A payload no Qt reader recognises is kept unchanged and counted as nothing.
        if (!reader.canRead()) return href;
        const QByteArray format = reader.format();
        if (format == "svg" || format == "svgz") {
            if (depth >= kMaxNesting) {
                error = QStringLiteral("SVG images embedded more than %1 deep").arg(kMaxNesting);
                return {};
            }
            // Recursion shares this Cleaner, so images nested inside add to the same embedded
            // total and leftOut.
            const QByteArray inner = Clean(payload, depth + 1);
            if (!error.isEmpty()) return {};
            // QBuffer needs a non-const byte array, so the cleaned text is copied.
            QByteArray innerCopy = inner;
            QBuffer innerBuffer(&innerCopy);
            innerBuffer.open(QIODevice::ReadOnly);
            if (!Count(QImageReader(&innerBuffer, "svg").size(), QImage::Format_ARGB32)) return {};
            return QStringLiteral("data:image/svg+xml;base64,") +
                   QString::fromLatin1(inner.toBase64());
        }
        if (!Count(reader.size(), reader.imageFormat())) return {};
        return href;
    }

    // Adds an image of `size` in `format`: the decoded image plus the 32-bit copy that drawing
    // it may make. False, with `error` set, past the limit.
    bool Count(QSize size, QImage::Format format) {
        if (!size.isValid()) {
            error = QStringLiteral("an image embedded in it does not say its size");
            return false;
        }
        // When the reader cannot give a pixel format, 32 bits is assumed.
        const int bits =
            format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
        const qint64 pixels = qint64(size.width()) * size.height();
        // For 9000 x 9000 at 32 bits, the bytes are 81,000,000 x 4 + 81,000,000 x 4 = 648,000,000,
        // under 1 GiB, but two such images give 1,296,000,000, which is over. One-bit formats
        // count as a whole byte per pixel.
        const qint64 bytes = pixels * std::max(bits, 8) / 8 + pixels * 4;
        // One image is checked alone before the running total, so the two cases give different
        // messages.
        if (bytes > limit) {
            error = TooLarge(size);
            return false;
        }
        embedded += bytes;
        if (embedded > limit) {
            error = QStringLiteral(
                        "the images embedded in it together take more than the %1 MiB "
                        "they may take to decode")
                        .arg(limit >> 20);
            return false;
        }
        return true;
    }

    QByteArray Clean(const QByteArray& svg, int depth) {
        const QByteArray text = IsGzip(svg) ? Gunzip(svg, error) : svg;
        if (!error.isEmpty()) return {};
        if (text.size() > kMaxSvgBytes) {
            error = QStringLiteral("more than %1 MiB of SVG text").arg(kMaxSvgBytes >> 20);
            return {};
        }
        QXmlStreamReader in(text);
        in.setNamespaceProcessing(false);  // names as the renderer reads them
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument();
        // open counts elements written and still open. skipped is the depth inside a dropped
        // element: it is 1 at that element and rises by one for each child start.
        int open = 0, skipped = 0;
        bool rootClosed = false;
        // Reading stops once the root closes, so anything after the root is never read.
        while (!rootClosed && !in.atEnd()) {
            switch (in.readNext()) {
                case QXmlStreamReader::StartElement: {
                    if (skipped > 0) {
                        ++skipped;
                        break;
                    }
                    // "image" is matched in any case, while "use" must match exactly.
                    const bool image =
                        LocalName(in.qualifiedName())
                            .compare(QLatin1String("image"), Qt::CaseInsensitive) == 0;
                    const bool use = LocalName(in.qualifiedName()) == QLatin1String("use");
                    QXmlStreamAttributes attributes = in.attributes();
                    bool keep = true;
                    for (QXmlStreamAttribute& a : attributes) {
                        // Empty references are ignored.
                        if (!IsHref(a) || a.value().isEmpty()) continue;
                        // One non-embedded reference drops the whole image and its children, and
                        // counts as a single reference.
                        if (image && !IsEmbedded(a.value())) {
                            keep = false;
                            ++leftOut;
                            break;
                        }
                        if (image) {
                            const QString kept = Embedded(a.value().toString(), depth);
                            if (!error.isEmpty()) return {};
                            // The attribute is replaced in the local copy, so the writing loop
                            // below emits the cleaned reference.
                            a = QXmlStreamAttribute(a.qualifiedName().toString(), kept);
                        }
                    }
                    if (!keep) {
                        skipped = 1;
                        break;
                    }
                    w.writeStartElement(in.qualifiedName().toString());
                    for (const QXmlStreamAttribute& a : attributes) {
                        // On any element other than an image, a reference not starting with '#' is
                        // left out; only those on a use element are counted.
                        if (IsHref(a) && !image && !a.value().startsWith(QLatin1Char('#'))) {
                            if (use) ++leftOut;
                            continue;
                        }
                        w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
                    }
                    ++open;
                    break;
                }
                case QXmlStreamReader::EndElement:
                    if (skipped > 0) {
                        --skipped;
                        break;
                    }
                    w.writeEndElement();
                    // The root is closed when the count of open elements returns to zero.
                    rootClosed = --open == 0;
                    break;
                case QXmlStreamReader::Characters:
                    // Text is written only inside the root and outside any dropped element.
                    if (skipped == 0 && open > 0) w.writeCharacters(in.text().toString());
                    break;
                default:  // comments, processing instructions, the document type: left out
                    break;
            }
        }
        // The root never closed: either the XML is malformed, reported with its line, or the text
        // simply ran out.
        if (!rootClosed) {
            error = in.hasError()
                        ? QStringLiteral("line %1: %2").arg(in.lineNumber()).arg(in.errorString())
                        : QStringLiteral("the SVG text ends early");
            return {};
        }
        w.writeEndDocument();
        return out;
    }
};

}  // namespace

CleanSvg CleanSvgText(const QByteArray& svg, qint64 limitBytes) {
    Cleaner cleaner;
    cleaner.limit = limitBytes;
    CleanSvg result;
    result.text = cleaner.Clean(svg, 0);
    result.error = cleaner.error;
    // This keeps the rule that the text is empty whenever error is set.
    if (!result.error.isEmpty()) result.text.clear();
    result.leftOut = cleaner.leftOut;
    result.embedded = cleaner.embedded;
    return result;
}

}  // namespace pictoma
