#include "ImportOpen.h"

#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "Decoders.h"
#include "ImportQt.h"

namespace pictoma {

namespace {

// Rows of a decoded first reading that the picture keeps.
constexpr std::size_t kKeptBytes = std::size_t(32) << 20;

// A direct decoder's picture with Qt's reading of the same bytes behind it. Opening it reads every
// row once, at the size the Import dialog starts with, so that data broken partway is found
// before the picture is offered (it then goes Qt's road, which says why it cannot read it or keeps
// what it could decode); those rows are kept for the dialog's first preview when they are small
// (a JPEG fitted to the screen is decoded at 1/8), else decoded again when asked for.
class DirectPicture final : public PictureSource {
public:
    DirectPicture(std::shared_ptr<const PictureSource> direct,
                  std::function<std::shared_ptr<const PictureSource>()> qtReading)
        : m_direct(std::move(direct)), m_qtReading(std::move(qtReading)) {}

    // False when the rows break off or are corrupt on the way.
    bool ReadOnce() {
        ImportOptions first;
        first.size = DefaultSizeMode(m_direct->OriginalSize());
        const Size target = TargetSize(m_direct->OriginalSize(), first);
        try {
            const auto rows = m_direct->Rows(target);
            if (!rows) return false;
            const Size size = rows->Dimensions();
            const bool keep =
                std::size_t(size.width) * std::size_t(size.height) * kRgbaBytes <= kKeptBytes;
            RgbaImage kept = keep ? RgbaImage(size.width, size.height) : RgbaImage();
            std::vector<std::uint8_t> scratch(std::size_t(size.width) * kRgbaBytes);
            for (int y = 0; y < size.height; ++y) {
                const std::uint8_t* row = rows->Row(y, scratch.data());
                if (keep) std::copy_n(row, scratch.size(), kept.Row(y));
            }
            if (keep) {
                m_kept = std::move(kept);
                m_keptTarget = target;
            }
            return true;
        } catch (const DecodeError&) {
            return false;
        }
    }

    Size OriginalSize() const override { return m_direct->OriginalSize(); }
    std::unique_ptr<RgbaRows> Rows(Size target) const override {
        if (m_kept.width > 0 && target == m_keptTarget)
            return std::make_unique<RgbaViewRows>(m_kept.View());
        return m_direct->Rows(target);
    }
    std::shared_ptr<const PictureSource> Fallback() const override { return m_qtReading(); }

private:
    std::shared_ptr<const PictureSource> m_direct;
    std::function<std::shared_ptr<const PictureSource>()> m_qtReading;
    RgbaImage m_kept;
    Size m_keptTarget;
};

// No more than Qt's road decodes: the editor may be asked for the picture at its own size.
bool WithinDecodeLimit(Size declared) {
    return std::int64_t(declared.width) * declared.height * 4 <=
           std::int64_t(kDecodeLimitMiB) * 1024 * 1024;
}

std::shared_ptr<const PictureSource> OpenDirectPicture(
    const EncodedInput& input, std::function<std::shared_ptr<const PictureSource>()> qtReading) {
    const DirectDecode direct = OpenDirect(input, {}, WithinDecodeLimit);
    if (!direct.source) return nullptr;
    auto picture = std::make_shared<DirectPicture>(direct.source, std::move(qtReading));
    if (!picture->ReadOnce()) return nullptr;
    return picture;
}

}  // namespace

std::shared_ptr<const PictureSource> OpenImportFile(const QString& path, std::string& error) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(16);
        file.close();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(head.constData());
        if (!DirectFormatOf(bytes, std::size_t(head.size())).empty()) {
            const auto qtReading = [path] {
                std::string ignored;
                return std::shared_ptr<const PictureSource>(ImportSource::Open(path, ignored));
            };
            if (auto source =
                    OpenDirectPicture({QFile::encodeName(path).toStdString(), nullptr}, qtReading))
                return source;
        }
    }
    // Qt's road also says why a file cannot be opened at all.
    return ImportSource::Open(path, error);
}

std::shared_ptr<const PictureSource> ClipboardPicture(const QMimeData* data) {
    if (!data) return nullptr;
    for (const char* type : {"image/png", "image/jpeg", "image/gif", "image/webp", "image/tiff"}) {
        if (!data->hasFormat(QLatin1String(type))) continue;
        const QByteArray encoded = data->data(QLatin1String(type));
        const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(
            reinterpret_cast<const std::uint8_t*>(encoded.constData()),
            reinterpret_cast<const std::uint8_t*>(encoded.constData()) + encoded.size());
        if (DirectFormatOf(bytes->data(), bytes->size()).empty()) continue;
        const auto qtReading = [encoded] {
            std::string ignored;
            return std::shared_ptr<const PictureSource>(
                ImportSource::FromBytes(encoded, QStringLiteral("clipboard"), ignored));
        };
        if (auto source = OpenDirectPicture({{}, bytes}, qtReading)) return source;
    }
    return ImportSource::FromImage(qvariant_cast<QImage>(data->imageData()));
}

}  // namespace pictoma
