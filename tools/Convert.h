#pragma once
// pictoma-convert: a picture through the editor's pipeline (a bitmap read and thresholded as the
// editor's Open does, any other picture format imported, or source text read back; then crop and
// resize) to one of the editor's text forms, a PBM or a PNG picture, for batch use and build
// pipelines.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brightness.h"
#include "CropResizeArgs.h"
#include "Decoders.h"
#include "ImportOptions.h"
#include "OutputForms.h"
#include "Pipeline.h"

namespace pictoma {

struct ConvertOptions {
    std::vector<std::string> inputs;
    std::string output;     // empty: standard output
    std::string outputDir;  // -O: one file per input there
    int threshold = DEFAULT_THRESHOLD;
    OutputForm form = OutputForm::C;
    std::optional<int> x, y;       // export position; default centred on the screen
    std::optional<CropArgs> crop;  // applied after the conversion, then the resize
    std::optional<Size> resize;
    // The import pipeline: --import forces it for bitmaps too; any of its options does as well.
    bool import = false;
    bool importOption = false;
    ImportOptions importOptions;
    std::optional<Size> size;  // --size: the import's size, or a source text's picture size
    bool exactDecode =
        false;            // --exact-decode: a JPEG decoded at its full size whatever the target
    bool screen = false;  // -f png: the 128 x 64 screen with the picture at the position
    int scale = 1;        // -f png: pixels per picture pixel
    int jobs = 0;         // -j: inputs converted at once; 0: one per processor
    // --frames all: every frame of an animated or multi-page picture and every picture of a
    // sheet's text, written as a sheet (text forms) or one file a frame (PBM, PNG).
    bool allFrames = false;
    bool help = false;
    bool version = false;
};

// Parses the arguments (without the program name). On a usage error returns nullopt and sets
// `error` to a message that names the option and what it accepts.
std::optional<ConvertOptions> ParseConvertArgs(const std::vector<std::string>& args,
                                               std::string& error);

// What the converter takes from the Qt layer: decoding any picture format. Without it those
// inputs fail with a message.
struct ConvertServices {
    // Told the picture's size as the file declares it, before its pixels are decoded (when the
    // file declares one); false stops the decoding there.
    using SizeCheck = std::function<bool(Size declared)>;
    // Decodes the file `name` (or, when `bytes` is given, those bytes under that name); null, with
    // `error` set to the whole message, when it cannot, and null with `error` empty when `check`
    // said no.
    std::function<std::shared_ptr<const PictureSource>(const std::string& name,
                                                       const std::vector<std::uint8_t>* bytes,
                                                       std::string& error, const SizeCheck& check)>
        decode;
    // Imports a PNG, JPEG, GIF, WebP or TIFF picture through its own library (the direct
    // decoders) with the import options; unset where the build has none.
    std::function<DirectImport(const EncodedInput& input, const DirectOptions& options,
                               const ImportOptions& importOptions, const SizeCheck& check)>
        importDirect;
    // Converts every frame of the file `name` with `options` (--frames all), handing each to
    // `take` in order (index from 0, count) as it comes; `take` false stops. The message that
    // stopped it, empty when none did. Unset: only the first frame is read.
    using FrameTaker = std::function<bool(int index, int count, Picture picture)>;
    std::function<std::string(const std::string& name, const ImportOptions& options,
                              const FrameTaker& take)>
        convertFrames;
};

// Runs the whole program: writes the result to `out` (or the output file) and messages to `err`.
// Returns the exit status: 0 done, 1 an input unusable / picture too large / output not written
// (the other inputs are still converted), 2 usage error.
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same, with standard input (the input "-") read from `in`, and the Qt layer's services.
int RunConvert(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err, const ConvertServices& services = {});

}  // namespace pictoma
