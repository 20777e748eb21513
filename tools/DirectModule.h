#pragma once
// What the direct decoders' modules share: the import as the program calls it, with every failure
// turned into a value. Each module links a C++ runtime of its own or the shared one, and the
// program links its own: an exception must not pass from one to the other.

#include <exception>

#include "Convert.h"
#include "Decoders.h"

namespace pictoma {

using ImportFunction = DirectImport (*)(const EncodedInput&, const DirectOptions&,
                                        const ImportOptions&, const std::function<bool(Size)>&);

template <ImportFunction Import>
DirectImport ImportGuarded(const EncodedInput& input, const DirectOptions& options,
                           const ImportOptions& importOptions,
                           const std::function<bool(Size)>& check) {
    try {
        return Import(input, options, importOptions, check);
    } catch (const std::exception& e) {
        return {std::nullopt, e.what()};
    } catch (...) {
        return {std::nullopt, "the decoder failed"};
    }
}

}  // namespace pictoma
