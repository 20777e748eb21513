// The direct decoders (PNG, JPEG, GIF, WebP and TIFF through their own libraries) as a module that
// pictoma-convert loads only when an input needs them: linked into the program, their five
// libraries would be loaded by every run, and a screen-sized bitmap's conversion would take more
// than twice as long. The whole import runs here and every failure comes back as a value: the
// program has a C++ runtime of its own, and an exception must not pass from one to the other.

#include "Convert.h"
#include "Decoders.h"

extern "C" __attribute__((visibility("default"))) void pictoma_direct_services(
    pictoma::ConvertServices* services) {
    services->importDirect = &pictoma::ImportDirect;
}
