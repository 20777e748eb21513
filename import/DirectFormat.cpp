// The signatures of the formats the direct decoders read: known without their libraries, so
// that a program can tell whether it needs them before it loads them.
#include <cstring>

#include "Decoders.h"

namespace pictoma {

std::string DirectFormatOf(const std::uint8_t* head, std::size_t size) {
    const auto starts = [&](const char* sig, std::size_t n, std::size_t at = 0) {
        return size >= at + n && std::memcmp(head + at, sig, n) == 0;
    };
    if (starts("\x89PNG\r\n\x1a\n", 8)) return "png";
    if (starts("\xff\xd8\xff", 3)) return "jpeg";
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "gif";
    if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return "webp";
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return "tiff";
    return {};
}

}  // namespace pictoma
