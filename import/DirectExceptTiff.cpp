// The direct decoders whose libraries are plain C: the converter's first module. TIFF's library
// brings in the shared C++ runtime and several compression libraries, whose loading would cost a
// PNG or JPEG conversion more than its own work; it is the second module (ImportDirectTiff).
#include "DirectSources.h"

namespace pictoma {

namespace {

constexpr direct::FormatEntry kExceptTiff[] = {
    {"jpeg", direct::OpenJpeg},
    {"png", direct::OpenPng},
    {"gif", direct::OpenGif},
    {"webp", direct::OpenWebp},
};

}  // namespace

DirectImport ImportDirectExceptTiff(const EncodedInput& input, const DirectOptions& options,
                                    const ImportOptions& importOptions,
                                    const std::function<bool(Size)>& check) {
    return direct::ImportWith(kExceptTiff, input, options, importOptions, check);
}

}  // namespace pictoma
