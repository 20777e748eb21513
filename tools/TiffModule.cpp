// The direct decoder of TIFF as a module apart from the other formats': libtiff brings in the
// shared C++ runtime and several compression libraries, which a PNG or JPEG conversion need not
// load. pictoma-convert loads it only for a TIFF input.

#include "Convert.h"
#include "Decoders.h"

extern "C" __attribute__((visibility("default"))) void pictoma_direct_services(
    pictoma::ConvertServices* services) {
    services->importDirect = &pictoma::ImportDirectTiff;
}
