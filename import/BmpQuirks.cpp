#include "BmpQuirks.h"

#include <bit>
#include <cstdint>

namespace pictoma {

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kOs2InfoBytes = 12;
constexpr int kOs2PaletteEntryBytes = 3;  // B G R, no fourth byte

std::uint32_t U16(const QByteArray& b, int at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}
std::uint32_t U32(const QByteArray& b, int at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}
void Put32(QByteArray& b, int at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + k] = char((v >> (8 * k)) & 0xFF);
}

// The palette entries an OS/2 bitmap with a 12-byte header and `bits` per pixel holds in full.
std::uint32_t FullPaletteEntries(std::uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 ? 1u << bits : 0u;
}

}  // namespace

bool HasShortOs2Palette(const QByteArray& head) {
    if (head.size() < kFileHeaderBytes + kOs2InfoBytes || !head.startsWith("BM")) return false;
    if (U32(head, 14) != kOs2InfoBytes) return false;
    const std::uint32_t full = FullPaletteEntries(U16(head, 24));
    const std::uint32_t offset = U32(head, 10);
    const std::uint32_t paletteStart = kFileHeaderBytes + kOs2InfoBytes;
    return full > 0 && offset >= paletteStart &&
           offset < paletteStart + full * kOs2PaletteEntryBytes;
}

QByteArray PadShortOs2Palette(const QByteArray& bmp) {
    if (!HasShortOs2Palette(bmp)) return {};
    const std::uint32_t offset = U32(bmp, 10);
    if (offset > std::uint32_t(bmp.size())) return {};
    const std::uint32_t paletteStart = kFileHeaderBytes + kOs2InfoBytes;
    const std::uint32_t padding =
        paletteStart + FullPaletteEntries(U16(bmp, 24)) * kOs2PaletteEntryBytes - offset;
    QByteArray padded;
    padded.reserve(bmp.size() + qsizetype(padding));
    padded.append(bmp.constData(), qsizetype(offset));
    padded.append(qsizetype(padding), '\0');
    padded.append(bmp.constData() + offset, bmp.size() - qsizetype(offset));
    Put32(padded, 10, offset + padding);
    Put32(padded, 2, std::uint32_t(padded.size()));
    return padded;
}

bool IsRunLengthBitmap(const QByteArray& head) {
    constexpr std::uint32_t kRle8 = 1, kRle4 = 2;
    if (head.size() < 34 || !head.startsWith("BM") || U32(head, 14) < 40) return false;
    const std::uint32_t bits = U16(head, 28), compression = U32(head, 30);
    return (compression == kRle8 && bits == 8) || (compression == kRle4 && bits == 4);
}

void MendBitFieldAlpha(const QByteArray& head, QImage& image) {
    // The alpha mask lies at the same place after a header of 56 bytes or more, and after a
    // 40-byte header with four masks (compression 6).
    constexpr int kAlphaMaskAt = 66;
    constexpr std::uint32_t kBitFields = 3, kAlphaBitFields = 6;
    if (head.size() < kAlphaMaskAt + 4 || !head.startsWith("BM")) return;
    const std::uint32_t info = U32(head, 14), bits = U16(head, 28), compression = U32(head, 30);
    const bool masks =
        (info >= 56 && (compression == kBitFields || compression == kAlphaBitFields)) ||
        (info == 40 && compression == kAlphaBitFields);
    if (!masks || (bits != 16 && bits != 32)) return;
    const int alphaBits = std::popcount(U32(head, kAlphaMaskAt));
    if (alphaBits < 1 || alphaBits >= 8 || image.format() != QImage::Format_ARGB32) return;
    // Qt gives the stored value v in the top bits of the byte; v of n bits means v / (2^n - 1).
    const int shift = 8 - alphaBits;
    const unsigned top = (1u << alphaBits) - 1;
    for (int y = 0; y < image.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const unsigned v = unsigned(qAlpha(px[x])) >> shift;
            const int alpha = int((v * 255 + top / 2) / top);
            px[x] = qRgba(qRed(px[x]), qGreen(px[x]), qBlue(px[x]), alpha);
        }
    }
}

}  // namespace pictoma
