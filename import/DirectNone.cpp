// A build without the format libraries: no picture is taken here, every one goes the Qt road.
#include "Decoders.h"

namespace pictoma {

std::string DirectFormatOf(const std::uint8_t*, std::size_t) {
    return {};
}

DirectDecode OpenDirect(const EncodedInput&, const DirectOptions&,
                        const std::function<bool(Size)>&) {
    return {};
}

}  // namespace pictoma
