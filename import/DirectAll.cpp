// Every direct decoder, for the editor and the tests; the converter loads them in two modules
// (DirectExceptTiff.cpp and ImportDirectTiff in TiffSource.cpp).
#include "DirectSources.h"

namespace pictoma {

namespace {

constexpr direct::FormatEntry kAll[] = {
    {"jpeg", direct::OpenJpeg}, {"png", direct::OpenPng},   {"gif", direct::OpenGif},
    {"webp", direct::OpenWebp}, {"tiff", direct::OpenTiff},
};

}  // namespace

DirectDecode OpenDirect(const EncodedInput& input, const DirectOptions& options,
                        const std::function<bool(Size)>& check) {
    return direct::OpenWith(kAll, input, options, check);
}

DirectImport ImportDirect(const EncodedInput& input, const DirectOptions& options,
                          const ImportOptions& importOptions,
                          const std::function<bool(Size)>& check) {
    return direct::ImportWith(kAll, input, options, importOptions, check);
}

}  // namespace pictoma
