// libFuzzer target for the direct decoders (PNG, JPEG, GIF, WebP, TIFF) and the pipeline after
// them, as the converter runs them: the bytes are opened, fitted to the screen with a dither at the
// reduced and the exact JPEG decode, and any DecodeError is a refusal. Checks that the picture has
// the size the options ask for. A declared size of more than 2^24 pixels is stopped at the size
// check (the converter streams those too, but one run would take seconds).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Decoders.h"

namespace {

using namespace pictoma;

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    for (const bool exact : {false, true}) {
        const DirectDecode d = OpenDirect({{}, bytes}, DirectOptions{exact}, [](Size s) {
            return std::int64_t(s.width) * s.height <= (std::int64_t(1) << 24);
        });
        if (!d.source) continue;
        ImportOptions o;
        o.size = SizeMode::Fit;
        o.dither = exact ? Dither::FloydSteinberg : Dither::None;
        try {
            const Picture p = ImportPicture(*d.source, o);
            const Size want = TargetSize(d.source->OriginalSize(), o);
            Check(p.width == want.width && p.height == want.height && p.Consistent());
        } catch (const DecodeError&) {
        }
    }
    return 0;
}
