#pragma once
// Direct decoders: PNG, JPEG, GIF, WebP and TIFF through the library made for each format, handing
// rows to the import pipeline as they are decoded instead of holding the decoded picture. Qt-free.
// A build without the format libraries (PICTOMA_DIRECT_DECODERS off) takes no picture here, and
// every caller then goes the Qt road.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Pipeline.h"

namespace pictoma {

// What may be decoded and held whole (an interlaced PNG, a progressive JPEG, a picture that must be
// turned): a picture that would need more is left to the other road, which refuses it.
constexpr std::int64_t kHeldDecodeLimitBytes = std::int64_t(1024) * 1024 * 1024;

// Where a picture's bytes are: the file at `path`, read as the decoder goes, or `bytes` in memory.
struct EncodedInput {
    std::string path;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    // Its format as DirectFormatOf gives it, when the caller has read its first bytes already;
    // empty, the decoders read them.
    std::string format = {};
};

struct DirectOptions {
    // JPEG: decode every pixel even when the target is far smaller (no DCT-domain reduction).
    bool exactDecode = false;
};

struct DirectDecode {
    // The picture, its header read and checked; its rows are decoded when the pipeline asks. Rows()
    // may throw DecodeError when the data breaks off or is corrupt further on.
    std::shared_ptr<const PictureSource> source;
    bool stopped = false;  // the size check said no
    // Why the picture was not taken (a variant these decoders leave to the other road, or data the
    // library refuses), without the file's name; empty when stopped or when no decoder knows it.
    std::string error;
};

// The format a direct decoder reads from a picture's first bytes ("png", "jpeg", "gif", "webp",
// "tiff"), empty when none does. Needs none of the format libraries.
std::string DirectFormatOf(const std::uint8_t* head, std::size_t size);

// Opens the picture: reads its header, tells `check` the size it comes out at (turned as its camera
// meant), and returns the source unless `check` says no. Never decodes the pixels.
DirectDecode OpenDirect(const EncodedInput& input, const DirectOptions& options,
                        const std::function<bool(Size)>& check = {});

// A picture through a direct decoder and the import pipeline at once: the picture `options`
// make, or why there is none (`error`, as OpenDirect gives it; or the data broke off on the way).
// Nothing is thrown: a program that loads the decoders as a module of another C++ runtime gets
// every failure as a value.
struct DirectImport {
    std::optional<Picture> picture;
    std::string error;
};
DirectImport ImportDirect(const EncodedInput& input, const DirectOptions& options,
                          const ImportOptions& importOptions,
                          const std::function<bool(Size)>& check = {});

// ImportDirect in two parts, for a program that loads the decoders as two modules: TIFF alone, and
// every other format. Each gives no picture and no error for a format it leaves to the other.
DirectImport ImportDirectExceptTiff(const EncodedInput& input, const DirectOptions& options,
                                    const ImportOptions& importOptions,
                                    const std::function<bool(Size)>& check = {});
DirectImport ImportDirectTiff(const EncodedInput& input, const DirectOptions& options,
                              const ImportOptions& importOptions,
                              const std::function<bool(Size)>& check = {});

}  // namespace pictoma
