// A build without the format libraries: no picture is taken here, every one goes the Qt road.
#include "Decoders.h"

namespace pictoma {

DirectDecode OpenDirect(const EncodedInput&, const DirectOptions&,
                        const std::function<bool(Size)>&) {
    return {};
}

DirectImport ImportDirect(const EncodedInput&, const DirectOptions&, const ImportOptions&,
                          const std::function<bool(Size)>&) {
    return {};
}

DirectImport ImportDirectExceptTiff(const EncodedInput&, const DirectOptions&, const ImportOptions&,
                                    const std::function<bool(Size)>&) {
    return {};
}

DirectImport ImportDirectTiff(const EncodedInput&, const DirectOptions&, const ImportOptions&,
                              const std::function<bool(Size)>&) {
    return {};
}

}  // namespace pictoma
