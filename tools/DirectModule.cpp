// The direct decoders of PNG, JPEG, GIF and WebP as a module that pictoma-convert loads only when
// an input needs them: linked into the program, their libraries would be loaded by every run, and
// a screen-sized bitmap's conversion would take more than twice as long. TIFF is a module of its
// own (TiffModule.cpp). The whole import runs here and every failure comes back as a value.

#include "Convert.h"
#include "Decoders.h"

extern "C" __attribute__((visibility("default"))) void pictoma_direct_services(
    pictoma::ConvertServices* services) {
    services->importDirect = &pictoma::ImportDirectExceptTiff;
}
