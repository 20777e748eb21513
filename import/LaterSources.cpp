// GIF, WebP and TIFF: not decoded directly yet, so they go the Qt road.
#include "DirectSources.h"

namespace pictoma::direct {
DirectDecode OpenGif(const EncodedInput&, const SizeCheck&) {
    return {nullptr, false, "left to the Qt road in this build"};
}
DirectDecode OpenWebp(const EncodedInput&, const SizeCheck&) {
    return {nullptr, false, "left to the Qt road in this build"};
}
DirectDecode OpenTiff(const EncodedInput&, const SizeCheck&) {
    return {nullptr, false, "left to the Qt road in this build"};
}
}  // namespace pictoma::direct
