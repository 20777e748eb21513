/*
 * Decodes pictures through Qt's image readers into ImportSource objects, and hands their pixels to
 * the pipeline as RGBA rows through QImageRows. Open and FromBytes look at the first bytes with
 * RasterFormatOf so that the reader is told the format, send some bitmaps through an in-memory
 * mend, and then call Decode. Decode refuses a picture whose declared size passes the allocation
 * limit before any pixel is decoded, and sends SVG to DecodeSvg. DecodeSvg keeps the cleaned text
 * so that Rows can render it again at the target size. FrameReader hands out the frames of a
 * multi-frame file in increasing order, and ConvertFrames runs each one through its own
 * ImportSession.
 */
#include "ImportQt.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cstring>

#include "BmpQuirks.h"
#include "ImportSession.h"
#include "SvgClean.h"

namespace pictoma {

namespace {

// Computed in 64 bits: 1024 MiB is 1,073,741,824 bytes, the budget every declared size below is
// compared with.
constexpr qint64 kDecodeLimitBytes = qint64(kDecodeLimitMiB) * 1024 * 1024;
// Budget for one converted band: with rows 1000 pixels wide (4000 bytes), 262144 / 4000 gives
// bands of 65 rows.
constexpr qint64 kBandBytes = 256 * 1024;

// The WebP test reads bytes 8 to 11, so 12 bytes cover it.
constexpr qint64 kSignatureBytes = 12;  // enough for every signature RasterFormatOf knows

// Both the plain and the compressed SVG name go the SVG road.
bool IsVectorFormat(const QByteArray& format) {
    return format == "svg" || format == "svgz";
}

// Gives for example "a.png: cannot read this picture (reason)", the form the header promises.
std::string Cannot(const QString& name, const QString& reason) {
    return (name + QStringLiteral(": cannot read this picture (") + reason + QStringLiteral(")"))
        .toStdString();
}

// Bytes a decoded picture of `size` takes in `format` (4 per pixel when the reader does not say).
qint64 DecodedBytes(QSize size, QImage::Format format) {
    // Format_Invalid means the reader declared no format, which is counted as 32 bits.
    const int bits =
        format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    // Bits are raised to at least 8, so a one-bit picture counts one byte a pixel. For example,
    // 10000 x 10000 at 32 bits is 400,000,000 bytes, which is allowed, while 20000 x 20000 needs
    // 1.6e9 bytes and is refused.
    return qint64(size.width()) * size.height() * std::max(bits, 8) / 8;
}

std::string TooLarge(const QString& name, QSize size) {
    return QStringLiteral(
               "%1: the picture is %2 x %3 pixels, more than the %4 MiB it may take "
               "to decode")
        .arg(name)
        .arg(size.width())
        .arg(size.height())
        .arg(kDecodeLimitMiB)
        .toStdString();
}

}  // namespace

// The format is classified once. RGBA8888 and RGBX8888 rows are served in place, ARGB32 and RGB32
// rows are reordered a pixel at a time, and every other format (premultiplied, indexed, grey, ...)
// goes through Qt conversion in bands.
QImageRows::QImageRows(QImage image)
    : m_image(std::move(image)),
      m_direct(m_image.format() == QImage::Format_RGBA8888 ||
               m_image.format() == QImage::Format_RGBX8888),
      m_words(m_image.format() == QImage::Format_ARGB32 ||
              m_image.format() == QImage::Format_RGB32) {}

// `scratch` must hold width x 4 bytes. A returned pointer into the image or the band may change on
// the next call.
const std::uint8_t* QImageRows::Row(int y, std::uint8_t* scratch) {
    if (m_direct) return m_image.constScanLine(y);
    if (m_words) {
        // What most decoders give: reordered into the scratch row, without a converted copy.
        const auto* words = reinterpret_cast<const std::uint32_t*>(m_image.constScanLine(y));
        // The top byte of an RGB32 word is not trusted: alpha is written as 255.
        const bool opaque = m_image.format() == QImage::Format_RGB32;
        std::uint8_t* out = scratch;
        for (int x = 0; x < m_image.width(); ++x, out += kRgbaBytes) {
            // For example, the word 0x80FF0000 becomes R 255, G 0, B 0, A 128.
            const std::uint32_t p = words[x];
            out[0] = std::uint8_t(p >> 16);
            out[1] = std::uint8_t(p >> 8);
            out[2] = std::uint8_t(p);
            out[3] = opaque ? 255 : std::uint8_t(p >> 24);
        }
        return scratch;
    }
    // A band is reused while `y` falls inside it. Asking for a row above m_bandFirst starts a new
    // band at that row.
    if (m_band.isNull() || y < m_bandFirst || y >= m_bandFirst + m_band.height()) {
        // The floor of 1 keeps the division below from dividing by zero for a zero-width image.
        const qint64 rowBytes = std::max<qint64>(1, qint64(m_image.width()) * kRgbaBytes);
        // The band has at least one row and never runs past the bottom. With 65 rows fitting and
        // 10 rows left below `y`, it takes 10.
        const int rows = int(std::clamp<qint64>(kBandBytes / rowBytes, 1, m_image.height() - y));
        // A view of the band in the source's own format (no copy), then converted.
        QImage band(m_image.constScanLine(y), m_image.width(), rows, m_image.bytesPerLine(),
                    m_image.format());
        // The view built above carries no colour table, and an indexed format cannot be converted
        // without one.
        if (m_image.colorCount() > 0) band.setColorTable(m_image.colorTable());
        m_band = QImage();  // the old band goes before the new one is made
        m_band = band.convertToFormat(QImage::Format_RGBA8888);
        m_bandFirst = y;
    }
    // The band's row is copied into scratch, so the caller gets the same kind of pointer on every
    // path.
    std::memcpy(scratch, m_band.constScanLine(y - m_bandFirst),
                std::size_t(m_image.width()) * kRgbaBytes);
    return scratch;
}

std::shared_ptr<ImportSource> ImportSource::Decode(QImageReader& reader, const QString& name,
                                                   const QByteArray* bytes, std::string& error,
                                                   const FormatFound& found,
                                                   const SizeFound& sized) {
    // This limit is Qt's process-wide setting, so it applies to every reader made afterwards, not
    // only this one.
    QImageReader::setAllocationLimit(kDecodeLimitMiB);
    reader.setAutoTransform(true);  // photos turned as their camera meant
    if (!reader.canRead()) {
        error = Cannot(name, reader.errorString());
        return nullptr;
    }
    // Before anything else asks the SVG reader: even its size loads every picture it names.
    if (IsVectorFormat(reader.format())) return DecodeSvg(reader, name, bytes, error, found, sized);
    // The size the file declares is checked before anything is decoded: a small file may declare
    // a huge picture.
    const QSize declared = reader.size();
    // A reader that declares no pixel format is counted at 4 bytes a pixel by DecodedBytes.
    if (declared.isValid() && DecodedBytes(declared, reader.imageFormat()) > kDecodeLimitBytes) {
        error = TooLarge(name, declared);
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot reach it.
    auto source = std::shared_ptr<ImportSource>(new ImportSource);
    source->m_format = reader.format();
    // The caller hears the format only once the declared size has passed the limit.
    if (found) found(source->m_format);
    if (declared.isValid() && sized) {
        // The Rotate90 bit is set for quarter turns either way, so width and height swap. For
        // example, a 4000 x 3000 photo turned a quarter is reported as 3000 x 4000.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        // A false answer returns null with `error` left as it was, for the caller to explain.
        if (!sized(turned ? Size{declared.height(), declared.width()}
                          : Size{declared.width(), declared.height()}))
            return nullptr;
    }
    // Only a bitmap reads its header bytes, from memory or by reopening the file. When the file
    // cannot be opened, `head` stays empty.
    QByteArray head;
    if (source->m_format == "bmp") {
        if (bytes) {
            head = bytes->left(kBmpQuirkHeadBytes);
        } else if (QFile file(reader.fileName()); file.open(QIODevice::ReadOnly)) {
            head = file.read(kBmpQuirkHeadBytes);
        }
    }
    QImage image;
    // Qt's bitmap reader decodes into an image of the right size and format when given one.
    if (IsRunLengthBitmap(head) && declared.isValid()) {
        image = QImage(declared, reader.imageFormat());
        image.fill(0);
    }
    // On failure the preallocated image is dropped, so a half-written bitmap is not taken for a
    // result.
    if (!reader.read(&image)) image = QImage();  // the first frame of an animation
    if (image.isNull()) {
        error = Cannot(name, reader.errorString());
        return nullptr;
    }
    if (source->m_format == "bmp") MendBitFieldAlpha(head, image);
    source->m_image = std::move(image);
    // The size is taken from the decoded image, which is already turned by auto-transform.
    source->m_original = {source->m_image.width(), source->m_image.height()};
    return source;
}

std::shared_ptr<ImportSource> ImportSource::DecodeSvg(QImageReader& reader, const QString& name,
                                                      const QByteArray* bytes, std::string& error,
                                                      const FormatFound& found,
                                                      const SizeFound& sized) {
    // Unlike Decode, the format is reported before any check can fail.
    if (found) found(reader.format());
    // The cast yields null both when there is no application and when there is only a
    // QCoreApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        error = Cannot(name, QStringLiteral("SVG needs a QGuiApplication"));
        return nullptr;
    }
    QByteArray raw;
    if (bytes) {
        raw = *bytes;
    } else {
        QFile file(reader.fileName());
        if (!file.open(QIODevice::ReadOnly)) {
            error = Cannot(name, file.errorString());
            return nullptr;
        }
        // The read stops one byte past kMaxSvgBytes, so at most that much of the file is held.
        raw = file.read(kMaxSvgBytes + 1);
    }
    // The decode budget is passed to the cleaner, which is the limit the header says embedded
    // images count toward.
    const CleanSvg clean = CleanSvgText(raw, kDecodeLimitBytes);
    // The raw text is released before rendering, so only the cleaned copy is held.
    raw = QByteArray();
    if (!clean.error.isEmpty()) {
        error = Cannot(name, clean.error);
        return nullptr;
    }
    auto source = std::shared_ptr<ImportSource>(new ImportSource);
    source->m_svg = clean.text;
    // The format is forced to "svg" whatever the reader found, so every later reader parses the
    // cleaned text as SVG.
    source->m_format = "svg";
    if (clean.leftOut > 0) {
        // With leftOut 1 the notice reads "1 reference", and with 3 it reads "3 references".
        source->m_notices.push_back(
            QStringLiteral("external images were left out (%1 %2 to other files): an SVG may "
                           "draw only the images it embeds")
                .arg(clean.leftOut)
                .arg(clean.leftOut == 1 ? QStringLiteral("reference")
                                        : QStringLiteral("references"))
                .toStdString());
    }
    // The buffer reads the source's own m_svg, which outlives this reader.
    QBuffer buffer(&source->m_svg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader svg(&buffer, source->m_format);
    const QSize declared = svg.size();
    // Renderings are assumed to be ARGB32, 4 bytes a pixel.
    if (declared.isValid() && DecodedBytes(declared, QImage::Format_ARGB32) > kDecodeLimitBytes) {
        error = TooLarge(name, declared);
        return nullptr;
    }
    // The size is passed unturned: there is no camera orientation to apply.
    if (declared.isValid() && sized && !sized({declared.width(), declared.height()}))
        return nullptr;
    QImage image = svg.read();
    if (image.isNull()) {
        error = Cannot(name, svg.errorString());
        return nullptr;
    }
    source->m_image = std::move(image);
    source->m_original = {source->m_image.width(), source->m_image.height()};
    return source;
}

std::shared_ptr<ImportSource> ImportSource::Open(const QString& path, std::string& error,
                                                 const FormatFound& found, const SizeFound& sized) {
    if (const QByteArray format = RasterFormatOfFile(path); !format.isEmpty()) {
        if (format == "bmp") {
            // A bitmap Qt would read otherwise than it means is mended in memory first.
            QFile file(path);
            // The file is read whole and mended only when its header shows the short OS/2 palette
            // and it fits the decode limit. The seek rewinds after the header read. Otherwise it
            // falls through to the named reader.
            if (file.open(QIODevice::ReadOnly) &&
                HasShortOs2Palette(file.read(kBmpQuirkHeadBytes)) &&
                file.size() <= kDecodeLimitBytes && file.seek(0))
                return FromBytes(file.readAll(), path, error, found, sized);
        }
        QImageReader named(path, format);
        // With auto-detection off, only the named format's handler is asked.
        named.setAutoDetectImageFormat(false);
        // When the signature matched but that handler refuses the file, a fresh auto-detecting
        // reader tries every format.
        if (named.canRead()) return Decode(named, path, nullptr, error, found, sized);
    }
    // Not a signature we know, or not that format after all: the reader finds out.
    QImageReader reader(path);
    return Decode(reader, path, nullptr, error, found, sized);
}

// An empty format leaves auto-detection on.
FrameReader::FrameReader(const QString& path, QByteArray format)
    : m_path(path), m_reader(path, format) {
    if (!format.isEmpty()) m_reader.setAutoDetectImageFormat(false);
}

std::unique_ptr<FrameReader> FrameReader::Open(const QString& path, std::string& error) {
    QImageReader::setAllocationLimit(kDecodeLimitMiB);
    std::unique_ptr<FrameReader> frames(new FrameReader(path, RasterFormatOfFile(path)));
    QImageReader& reader = frames->m_reader;
    reader.setAutoTransform(true);
    // An SVG returns a one-frame reader with no error, even when canRead failed. Frame then opens
    // it as a still picture.
    if (!reader.canRead() || IsVectorFormat(reader.format())) {
        // An SVG has one picture: the caller reads it as a still one.
        if (IsVectorFormat(reader.format())) return frames;
        error = Cannot(path, reader.errorString());
        return nullptr;
    }
    const QSize declared = reader.size();
    if (declared.isValid() && DecodedBytes(declared, reader.imageFormat()) > kDecodeLimitBytes) {
        error = TooLarge(path, declared);
        return nullptr;
    }
    // Asked of a reader that has read nothing yet: Qt's TIFF reader counts no pages once the
    // size was asked.
    QImageReader counter(path, reader.format());
    // A count of 0 or less from the reader is taken as one frame.
    frames->m_count = std::max(1, counter.imageCount());
    return frames;
}

std::shared_ptr<ImportSource> FrameReader::Frame(int index, std::string& error) {
    const auto fail = [&](const QString& reason) {
        error = Cannot(m_path, QStringLiteral("frame %1: %2").arg(index + 1).arg(reason));
        return nullptr;
    };
    // Frames go forward only. After Frame(2), m_next is 3, so Frame(1) fails here.
    if (index < m_next || index >= m_count) return fail(QStringLiteral("no such frame"));
    if (IsVectorFormat(m_reader.format())) {
        m_next = index + 1;
        // The SVG is decoded whole through Open, without any format or size callbacks.
        return ImportSource::Open(m_path, error);
    }
    QImage image;
    // Formats that can go to a frame directly (TIFF) do, with a reader of their own: Qt's TIFF
    // reader loses its place when one reader reads a page and then jumps.
    if (index > 0) {
        QImageReader direct(m_path, m_reader.format());
        direct.setAutoTransform(true);
        // The jump is trusted only if the reader reports being on `index`. Otherwise the
        // sequential path below reads it.
        if (direct.jumpToImage(index) && direct.currentImageNumber() == index) {
            // A direct read that fails is final; it does not fall back to the sequential path.
            image = direct.read();
            if (image.isNull()) return fail(direct.errorString());
        }
    }
    // The others (GIF, whose frames build on one another) read the frames before it in turn,
    // each dropped as the next one comes.
    if (image.isNull()) {
        // Every frame from m_read up to index-1 is decoded and dropped. For example, with m_read 0
        // and index 3, frames 0, 1 and 2 are read, then 3 is kept and m_read becomes 4.
        for (; m_read < index; ++m_read)
            if (m_reader.read().isNull()) return fail(m_reader.errorString());
        image = m_reader.read();
        m_read = index + 1;
        if (image.isNull()) return fail(m_reader.errorString());
    }
    // A frame served directly leaves m_read alone, so a later sequential read resumes from where
    // m_reader actually stands.
    m_next = index + 1;
    auto source = std::shared_ptr<ImportSource>(new ImportSource);
    // A frame keeps no SVG text, so it is never Scalable.
    source->m_format = m_reader.format();
    source->m_image = std::move(image);
    source->m_original = {source->m_image.width(), source->m_image.height()};
    return source;
}

std::string ConvertFrames(const QString& path, const ImportOptions& options,
                          const std::function<bool(int index, int count, Picture picture)>& take) {
    std::string error;
    std::unique_ptr<FrameReader> frames = FrameReader::Open(path, error);
    if (!frames) return error;
    for (int i = 0; i < frames->Count(); ++i) {
        std::shared_ptr<ImportSource> frame = frames->Frame(i, error);
        if (!frame) return error;
        // Each frame gets its own session, dropped at the end of the pass, so only one frame's
        // levels are held at a time.
        ImportSession session(std::move(frame));
        Picture picture = session.Convert(options);
        // An empty result counts as a failure, named by its 1-based frame number.
        if (picture.bytes.empty()) return Cannot(path, QStringLiteral("frame %1").arg(i + 1));
        // When `take` declines, the loop stops and an empty string is returned: stopping this way
        // is not an error.
        if (!take(i, frames->Count(), std::move(picture))) break;
    }
    return {};
}

std::shared_ptr<ImportSource> ImportSource::FromBytes(const QByteArray& data, const QString& name,
                                                      std::string& error, const FormatFound& found,
                                                      const SizeFound& sized) {
    const QByteArray format = RasterFormatOf(data);
    if (format == "bmp") {
        // A non-empty result is the mended copy, which is decoded in place of `data`.
        if (const QByteArray padded = PadShortOs2Palette(data); !padded.isEmpty())
            return FromBytes(padded, name, error, found, sized);
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    if (!format.isEmpty()) {
        QImageReader named(&buffer, format);
        named.setAutoDetectImageFormat(false);
        // The bytes go along so that DecodeSvg and the bitmap header checks read from memory, not
        // a file.
        if (named.canRead()) return Decode(named, name, &data, error, found, sized);
        // The buffer is rewound, so the auto-detecting reader starts at the first byte whatever
        // the named one read.
        buffer.seek(0);
    }
    QImageReader reader(&buffer);
    return Decode(reader, name, &data, error, found, sized);
}

// The image gets no format and no SVG text, so it is a plain raster.
std::shared_ptr<ImportSource> ImportSource::FromImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    auto source = std::shared_ptr<ImportSource>(new ImportSource);
    source->m_image = image;
    source->m_original = {image.width(), image.height()};
    return source;
}

std::unique_ptr<RgbaRows> ImportSource::Rows(Size target) const {
    const QSize size(target.width, target.height);
    // The SVG is rendered again only for a new, valid size that fits the budget. Otherwise, or if
    // that rendering fails, the rendering at the declared size is returned.
    if (Scalable() && size != m_image.size() && size.isValid() &&
        DecodedBytes(size, QImage::Format_ARGB32) <= kDecodeLimitBytes) {
        // A local array is used because QBuffer takes a non-const pointer and Rows is const.
        QByteArray svg = m_svg;
        QBuffer buffer(&svg);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, m_format);
        reader.setScaledSize(size);
        QImage rendered = reader.read();
        if (!rendered.isNull()) return std::make_unique<QImageRows>(std::move(rendered));
    }
    return std::make_unique<QImageRows>(m_image);
}

QByteArray RasterFormatOf(const QByteArray& head) {
    if (head.startsWith("\x89PNG\r\n\x1a\n")) return "png";
    if (head.startsWith("\xff\xd8\xff")) return "jpeg";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return "gif";
    // Only two bytes are checked, so any data starting with "BM" is called a bitmap.
    if (head.startsWith("BM")) return "bmp";
    // WebP is a RIFF container whose bytes 8 to 11 name the form.
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return "webp";
    // Both TIFF byte orders are matched. Each signature is built with an explicit length of 4
    // because it contains a zero byte, at which a plain literal would end.
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return "tiff";
    return {};
}

QByteArray RasterFormatOfFile(const QString& path) {
    QFile file(path);
    // A file shorter than a signature simply matches none.
    return file.open(QIODevice::ReadOnly) ? RasterFormatOf(file.read(kSignatureBytes))
                                          : QByteArray();
}

QStringList ReadableFormats() {
    QStringList formats;
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        formats << QString::fromLatin1(f).toLower();
    // Names that differ only in case become one entry once they are lower-cased.
    formats.removeDuplicates();
    formats.sort();
    return formats;
}

QString ImportFileFilter() {
    QStringList patterns;
    for (const QString& f : ReadableFormats())
        patterns << QStringLiteral("*.") + f;
    // For example, formats bmp and png give "Pictures (*.bmp *.png);;All files (*)".
    return QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

std::unique_ptr<QGuiApplication> MakeDecoderApplication(int& argc, char** argv) {
    // An existing application is used as it is, and nothing is returned to own.
    if (QCoreApplication::instance()) return nullptr;
    // An unset or empty variable is replaced; a platform the user named is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

QImage PictureImage(const Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_Mono);
    // Index 0 is white and 1 is black, matching the set bits of the picture's rows.
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < picture.height; ++y) {
        // Format_Mono keeps the leftmost pixel in the most significant bit, set bit = colour 1,
        // the picture's own layout.
        const std::uint8_t* row = picture.Row(y);
        // Only BytesPerRow bytes are copied into each scan line. Qt pads scan lines to 4 bytes, so
        // a 10-pixel row fills 2 of its 4 bytes.
        std::copy(row, row + picture.BytesPerRow(), image.scanLine(y));
    }
    return image;
}

}  // namespace pictoma
