#include "Convert.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <variant>

#include "AtomicFile.h"
#include "BmpImage.h"
#include "Crop.h"
#include "Decoders.h"
#include "IconSource.h"
#include "InputFile.h"
#include "PathText.h"
#include "PngStream.h"
#include "Resize.h"
#include "ScreenLayout.h"
#include "Sheet.h"
#include "SourceReader.h"
#include "SourceRows.h"
#include "SourceText.h"

namespace pictoma {

namespace {

constexpr const char* kProgram = "pictoma-convert";
constexpr int kMaxJobs = 1024;

constexpr const char* kUsageHead =
    "Usage: pictoma-convert [OPTIONS] INPUT...\n"
    "INPUT may be - for standard input. A Windows bitmap (a file that starts with \"BM\") is read\n"
    "as the editor's Open reads it; source text this program wrote (the four forms below, hand\n"
    "edits included) is read back; any other picture (PNG, JPEG, GIF, WebP, TIFF, SVG, compressed\n"
    "bitmaps, ...) is imported. The picture is turned black and white by a brightness threshold\n"
    "and written as source text for the terminal, or as a PBM or PNG picture.\n"
    "Source text (UTF-8, or UTF-16 with its byte order mark) is read up to 64 MiB; the Save\n"
    "forms hold at most a 128 x 64 picture, the export forms at most 32768 pixels a side and\n"
    "64 MiB in all.\n"
    "\n"
    "  -t, --threshold N   brightness threshold 0..255 (default 125); a pixel at or below it is "
    "black\n"
    "  -f, --format FORM   c, basic (the Save forms), c-export, basic-export (the Export forms\n"
    "                      with show_image), pbm (binary PBM, any size), png; default c\n"
    "  -x N, -y N          screen position for the export forms and --screen, x 0..127, y 0..63;\n"
    "                      default: the picture centred on the 128 x 64 screen\n"
    "      --crop L,T,R,B  crop as the editor does for a selection dragged from corner (L, T)\n"
    "                      to corner (R, B), in pixels: 0 <= L, R <= width, 0 <= T, B <= height,\n"
    "                      |R - L| >= 8; whole bytes of 8 pixels across are kept\n"
    "      --resize WxH    resize as the editor does, after the crop: 8 <= W <= 128, 1 <= H <= 64\n"
    "      --import        import a bitmap through the picture pipeline too (so RLE, bit-field\n"
    "                      and OS/2 bitmaps work, and one-bit files by their palette colours)\n"
    "      --fit           import: scale to fit 128 x 64, keeping the proportions\n"
    "      --size WxH      import: scale to exactly W x H (1..32768 each); source text: the\n"
    "                      picture's size when its rows do not tell it\n"
    "      --dither D      import: none (default), floyd-steinberg, atkinson or bayer\n"
    "      --invert        import: every pixel the other way round\n"
    "      --background B  import: what transparent parts lie on, white (default) or black\n"
    "      --exact-decode  import: decode a JPEG at its full size (by default, when the target is\n"
    "                      at most half the picture each way, it is decoded at the smallest of\n"
    "                      1/2, 1/4, 1/8 of its size that is still at least twice the target each\n"
    "                      way, then scaled as any picture)\n"
    "      --screen        -f png: the 128 x 64 screen with the picture at the export position\n"
    "      --scale N       -f png: N x N screen pixels per pixel, 1..16 (default 1)\n"
    "      --frames F      first (default): the first frame of an animated GIF or a multi-page\n"
    "                      TIFF, and the first picture of a sheet's text; all: every frame or\n"
    "                      picture, in order. The text forms then write a sheet: each picture's\n"
    "                      text, one blank line between two; picture n > 1 names its data with\n"
    "                      its number (str2[], str2_0$, icon2[], icon2_0$, ...). PBM and PNG\n"
    "                      write one file a frame: FILE for the first, FILE with -2, -3, ...\n"
    "                      before its extension for the others (logo.pbm, logo-2.pbm), which\n"
    "                      needs -o or -O when there are several\n"
    "  -o, --output FILE   write to FILE (replaced only once everything was written;\n"
    "                      a device or FIFO is written into); - or no -o: standard output\n"
    "  -O, --output-dir DIR  write DIR/<input name>.txt (.pbm, .png) for each input; needed for\n"
    "                      several inputs\n"
    "  -j, --jobs N        convert up to N inputs at once, 1..1024 (default: one per processor);\n"
    "                      messages come in the order of the inputs and the exit status is the\n"
    "                      same as with -j 1\n"
    "  -h, --help          show this help\n"
    "      --version       show the version\n"
    "\n"
    "Import pipeline: composite over the background, c' = (c*a + bg*(255 - a) + 127) / 255;\n"
    "scale by area-weighted means (only with --fit or --size); brightness\n"
    "int((0.51 g + 0.17 b) + 0.32 r); then the threshold or a dither:\n";

constexpr const char* kUsageTail =
    "\n"
    "Exit status: 0 done; 1 an input cannot be used, the picture is larger than 128 x 64 for a\n"
    "text form, or an output cannot be written (the other inputs are still converted); 2 a usage\n"
    "error.\n";

// One command-line option: its names, whether it takes a value, and what it does with it (an
// empty string, or the usage message that names the option and what it accepts).
struct OptionDefinition {
    const char* shortName;  // "-t", or null
    const char* longName;   // "--threshold", or null
    bool takesValue;
    std::string (*apply)(ConvertOptions& o, const std::string& name, const std::string& value);
};

std::string IntOption(const std::string& name, const char* what, int lo, int hi,
                      const std::string& value, int& out) {
    if (ParseInt(value, out, SignRule::PlusAllowed) == IntParse::Ok && out >= lo && out <= hi)
        return {};
    return "option " + name + ": " + what + " must be an integer in " + std::to_string(lo) + ".." +
           std::to_string(hi) + " (got '" + value + "')";
}

std::string FormatOption(ConvertOptions& o, const std::string& name, const std::string& value) {
    if (const OutputFormInfo* form = FindOutputForm(value)) {
        o.form = form->form;
        return {};
    }
    return "option " + name + ": the format must be one of " + OutputFormNames() + " (got '" +
           value + "')";
}

constexpr OptionDefinition kOptions[] = {
    {"-h", "--help", false,
     [](ConvertOptions& o, const std::string&, const std::string&) {
         o.help = true;
         return std::string();
     }},
    {nullptr, "--version", false,
     [](ConvertOptions& o, const std::string&, const std::string&) {
         o.version = true;
         return std::string();
     }},
    {"-t", "--threshold", true,
     [](ConvertOptions& o, const std::string& name, const std::string& value) {
         return IntOption(name, "the threshold", 0, 255, value, o.threshold);
     }},
    {"-x", nullptr, true,
     [](ConvertOptions& o, const std::string& name, const std::string& value) {
         int v = 0;
         std::string bad = IntOption(name, "x", 0, kExportMaxX, value, v);
         if (bad.empty()) o.x = v;
         return bad;
     }},
    {"-y", nullptr, true,
     [](ConvertOptions& o, const std::string& name, const std::string& value) {
         int v = 0;
         std::string bad = IntOption(name, "y", 0, kExportMaxY, value, v);
         if (bad.empty()) o.y = v;
         return bad;
     }},
    {"-f", "--format", true, FormatOption},
    {nullptr, "--import", false,
     [](ConvertOptions& o, const std::string&, const std::string&) {
         o.import = true;
         return std::string();
     }},
    {nullptr, "--fit", false,
     [](ConvertOptions& o, const std::string&, const std::string&) {
         o.importOption = true;
         o.importOptions.size = SizeMode::Fit;
         return std::string();
     }},
    {nullptr, "--size", true,
     [](ConvertOptions& o, const std::string& name, const std::string& value) {
         o.size = ParseSize(value);
         if (!o.size)
             return "option " + name + ": expected WxH, each 1..32768 (got '" + value + "')";
         return std::string();
     }},
    {nullptr, "--dither", true,
     [](ConvertOptions& o, const std::string& name, const std::string& value) {
         const std::optional<Dither> d = ParseDither(value);
         if (!d)
             return "option " + name +
                    ": the dither must be one of none, floyd-steinberg, atkinson, bayer (got '" +
                    value + "')";
         o.importOption = true;
         o.importOptions.dither = *d;
         return std::string();
     }},
    {nullptr, "--invert", false,
     [](ConvertOptions& o, const std::string&, const std::string&) {
         o.importOption = true;
         o.importOptions.invert = true;
         return std::string();
     }},
    {nullptr, "--background", true,
     [](ConvertOptions& o, const std::string& name, const std::string& value) {
         const std::optional<Background> b = ParseBackground(value);
         if (!b)
             return "option " + name + ": the background must be white or black (got '" + value +
                    "')";
         o.importOption = true;
         o.importOptions.background = *b;
         return std::string();
     }},
    {nullptr, "--exact-decode", false,
     [](ConvertOptions& o, const std::string&, const std::string&) {
         o.importOption = true;
         o.exactDecode = true;
         return std::string();
     }},
    {nullptr, "--screen", false,
     [](ConvertOptions& o, const std::string&, const std::string&) {
         o.screen = true;
         return std::string();
     }},
    {nullptr, "--scale", true,
     [](ConvertOptions& o, const std::string& name, const std::string& value) {
         return IntOption(name, "the scale", 1, 16, value, o.scale);
     }},
    {nullptr, "--frames", true,
     [](ConvertOptions& o, const std::string& name, const std::string& value) {
         if (value != "all" && value != "first")
             return "option " + name + ": all or first (got '" + value + "')";
         o.allFrames = value == "all";
         return std::string();
     }},
    {"-O", "--output-dir", true,
     [](ConvertOptions& o, const std::string& name, const std::string& value) {
         if (value.empty()) return "option " + name + " needs a folder name";
         o.outputDir = value;
         return std::string();
     }},
    {nullptr, "--crop", true,
     [](ConvertOptions& o, const std::string&, const std::string& value) {
         auto parsed = ParseCropArg(value);
         if (parsed) o.crop = parsed.value;
         return parsed.error;
     }},
    {nullptr, "--resize", true,
     [](ConvertOptions& o, const std::string&, const std::string& value) {
         auto parsed = ParseResizeArg(value);
         if (parsed) o.resize = parsed.value;
         return parsed.error;
     }},
    {"-j", "--jobs", true,
     [](ConvertOptions& o, const std::string& name, const std::string& value) {
         return IntOption(name, "the number of jobs", 1, kMaxJobs, value, o.jobs);
     }},
    {"-o", "--output", true,
     [](ConvertOptions& o, const std::string& name, const std::string& value) {
         if (value.empty()) return "option " + name + " needs a file name";
         o.output = value;
         return std::string();
     }},
};

const OptionDefinition* FindOption(const std::string& name) {
    for (const OptionDefinition& spec : kOptions) {
        if ((spec.shortName && name == spec.shortName) || (spec.longName && name == spec.longName))
            return &spec;
    }
    return nullptr;
}

// Reads all of `in` into `data`; false when it holds more than `limit` bytes.
bool ReadBounded(std::istream& in, std::vector<std::uint8_t>& data, std::size_t limit) {
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t used = 0;
    while (in) {
        if (used > limit) return false;
        data.resize(used + kChunk);
        in.read(reinterpret_cast<char*>(data.data() + used), std::streamsize(kChunk));
        used += std::size_t(in.gcount());
    }
    data.resize(used);
    return used <= limit;
}

// Where a run ends early: the exit status, after its message was printed.
struct Stop {
    int status;
};

int TooLarge(std::ostream& err, const std::string& name, Size size) {
    err << kProgram << ": " << name << ": " << kMsgFileTooLarge << " (" << size.width << " x "
        << size.height << " pixels; at most " << SCREEN_WIDTH << " x " << SCREEN_HEIGHT << ")\n";
    return 1;
}

// One input being converted: its name as given, as shown, and where its result goes.
struct Job {
    std::string input;
    std::string name;    // "standard input" for "-"
    std::string output;  // empty or "-": standard output
    // Set when several inputs are converted at once (RunBatch): what keeps the run equal to one
    // input at a time. Waits until the earlier inputs that this one's reading depends on are done.
    std::function<void()> beforeRead;
    // Waits the same for its writing; false when an earlier input ended the run (a usage error),
    // and then nothing is written.
    std::function<bool()> beforeWrite;
    // Runs `work` on the thread the decoder services belong to (Qt wants its main thread).
    std::function<void(const std::function<void()>& work)> onServiceThread;
};

// Reads up to `limit` bytes of the file `path` (all of it when it is shorter, and then `whole`, if
// given, is set); false, after a message naming the file, when it cannot be read.
bool ReadHead(const std::string& path, std::vector<std::uint8_t>& data, std::size_t limit,
              std::ostream& err, bool* whole = nullptr) {
    std::ifstream file(PathFromText(path), std::ios::binary);
    if (!file) {
        err << kProgram << ": Cannot open \"" << path << "\": " << std::strerror(errno) << '\n';
        return false;
    }
    // Never more than the file holds: a short file must not cost a buffer of the whole limit.
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0);
    const std::size_t want =
        size > 0 ? std::min(limit, std::size_t(size)) : std::min(limit, kSourceSniffBytes);
    data.resize(want);
    file.read(reinterpret_cast<char*>(data.data()), std::streamsize(want));
    data.resize(std::size_t(file.gcount()));
    if (whole) *whole = size > 0 && std::size_t(size) <= limit && data.size() == std::size_t(size);
    return true;
}

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Writes the whole converted bitmap out as its rows are decided, instead of making a picture; gives
// the exit status.
using BitmapStream = std::function<int(CBmpImage& image)>;

// The bitmap reader, as the editor's Open reads. A text form without --crop or --resize refuses a
// picture larger than the screen from its header, before converting it. With a `stream` the
// bitmap goes there and the result is its status.
std::variant<Picture, Stop> ReadBitmap(const ConvertOptions& o, const Job& job,
                                       const std::vector<std::uint8_t>* piped,
                                       const BitmapStream* stream, std::ostream& err) {
    CBmpImage image;
    image.SetThreshold(o.threshold);
    image.SetFileName(job.input);
    // The input was opened and read from already (ReadPicture), so what fails here is the bitmap.
    if (const Status header = piped ? image.CheckMemory(*piped) : image.ReadHeader(); !header) {
        const std::string& m = header.message();
        err << kProgram << ": " << job.name << ": " << m;
        // The import pipeline decodes these.
        if (m == kCompressed || m.rfind(kShortInfoHeader, 0) == 0)
            err << " (use --import to decode it)";
        err << '\n';
        return Stop{1};
    }
    // The screen of --screen takes no larger picture than a text form does.
    const bool screenSized = InfoOf(o.form).text || o.screen;
    if (screenSized && !o.crop && !o.resize) {
        const Size size = image.GetSize();
        if (TooLargeForScreen(size.width, size.height)) return Stop{TooLarge(err, job.name, size)};
    }
    if (stream) return Stop{(*stream)(image)};
    image.Convert();
    return image.TakePicture();
}

int TooLongInput(std::ostream& err, const std::string& name) {
    err << kProgram << ": " << name << ": more than " << (kMaxPictureBytes >> 20)
        << " MiB, larger than any picture that can be opened\n";
    return 1;
}

// The pictures of one input: one, or with --frames all every frame or picture of a sheet.
using Frames = std::vector<Picture>;

std::variant<Frames, Stop> SourceResult(const ConvertOptions& o, SourceSheetResult read,
                                        std::ostream& err) {
    if (!read) {
        err << kProgram << ": " << read.message();
        if (read.sizeNeeded()) err << " (give it with --size WxH)";
        err << '\n';
        return Stop{1};
    }
    Frames frames;
    for (SourcePicture& source : read.pictures()) {
        frames.push_back(std::move(source.picture));
        if (!o.allFrames) break;
    }
    return frames;
}

// Source text this program wrote, read back from memory (standard input).
std::variant<Frames, Stop> ReadSource(const ConvertOptions& o, const Job& job,
                                      const std::vector<std::uint8_t>& text, std::ostream& err) {
    return SourceResult(o, ReadSourceSheet(AsText(text), job.name, o.size), err);
}

// The same from a file, read a piece at a time as the reader goes: all of it, or a refusal when
// it is longer than any picture's text can be.
std::variant<Frames, Stop> ReadSourceFile(const ConvertOptions& o, const Job& job,
                                          std::ostream& err) {
    std::ifstream file(PathFromText(job.input), std::ios::binary);
    if (!file) {
        err << kProgram << ": Cannot open \"" << job.input << "\": " << std::strerror(errno)
            << '\n';
        return Stop{1};
    }
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(job.input, ec);
        !ec && size > kMaxSourceTextBytes)
        return Stop{TooLongInput(err, job.name)};
    StreamSourceInput input(file);
    SourceSheetResult read = ReadSourceSheet(input, job.name, o.size);
    // A file that grew while it was read is refused the same way.
    if (input.Overflowed()) return Stop{TooLongInput(err, job.name)};
    return SourceResult(o, std::move(read), err);
}

// The import options the command line gives: its threshold, and a custom size for --size.
ImportOptions ImportOptionsOf(const ConvertOptions& o) {
    ImportOptions options = o.importOptions;
    options.threshold = o.threshold;
    if (o.size) {
        options.size = SizeMode::Custom;
        options.custom = *o.size;
    }
    return Clamped(options);
}

// Any other picture format, through the import pipeline. A text form without --crop or --resize
// refuses a picture that the import makes larger than the screen as soon as the file declares
// its size, before decoding it, or else before converting it. Notices about the picture (an SVG's
// references left out) are printed once, after its name. `piped` holds the whole input when it is
// in memory already (standard input, or a file shorter than the head read to tell its kind).
std::variant<Picture, Stop> ReadImported(const ConvertOptions& o, const Job& job,
                                         const std::vector<std::uint8_t>& head,
                                         const std::vector<std::uint8_t>* piped,
                                         const ConvertServices& services, std::ostream& err) {
    const ImportOptions options = ImportOptionsOf(o);
    const bool textForm = InfoOf(o.form).text && !o.crop && !o.resize;
    std::optional<Size> tooLarge;
    const auto fits = [&](Size declared) {
        const Size target = TargetSize(declared, options);
        if (textForm && TooLargeForScreen(target.width, target.height)) tooLarge = target;
        return !tooLarge;
    };
    std::string error;
    // PNG, JPEG, GIF, WebP and TIFF through their own libraries, without loading Qt; what they do
    // not take, or find broken on the way, goes the Qt road (which says why it cannot read it).
    if (std::string format = DirectFormatOf(head.data(), head.size());
        services.importDirect && !format.empty()) {
        EncodedInput input{job.input, nullptr, std::move(format)};
        // The input's bytes, not owned: the source is done with before they go.
        if (piped)
            input.bytes =
                std::shared_ptr<const std::vector<std::uint8_t>>(std::shared_ptr<void>(), piped);
        DirectImport direct = services.importDirect(input, {o.exactDecode}, options, fits);
        if (tooLarge) return Stop{TooLarge(err, job.name, *tooLarge)};
        if (direct.picture) return std::move(*direct.picture);
        error = direct.error;
        if (!services.decode) {
            err << kProgram << ": " << job.name << ": cannot read this picture (" << error << ")\n";
            return Stop{1};
        }
    }
    const auto throughServices = [&]() -> std::variant<Picture, Stop> {
        std::shared_ptr<const PictureSource> source;
        if (services.decode)
            source = services.decode(job.name, piped, error, fits);
        else
            error = job.name + ": cannot read this picture (this build decodes bitmaps only)";
        if (tooLarge) return Stop{TooLarge(err, job.name, *tooLarge)};
        if (!source) {
            err << kProgram << ": " << error << '\n';
            return Stop{1};
        }
        for (const std::string& notice : source->Notices())
            err << kProgram << ": " << job.name << ": " << notice << '\n';
        if (!fits(source->OriginalSize())) return Stop{TooLarge(err, job.name, *tooLarge)};
        return ImportPicture(*source, options);
    };
    if (!job.onServiceThread) return throughServices();
    // The decoding and the rows it hands out (an SVG is rendered as they are asked for) stay on
    // the services' thread, and the source is let go there too.
    std::variant<Picture, Stop> result = Stop{1};
    std::exception_ptr failure;
    job.onServiceThread([&] {
        try {
            result = throughServices();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure) std::rethrow_exception(failure);
    return result;
}

// Reads one input by what it holds: a bitmap, source text, or any other picture.
std::variant<Frames, Stop> OneFrame(std::variant<Picture, Stop> read) {
    if (const Stop* stop = std::get_if<Stop>(&read)) return *stop;
    Frames frames;
    frames.push_back(std::move(std::get<Picture>(read)));
    return frames;
}

// With --frames all, the frames after the first of an animated or multi-page picture, each
// converted with the options of the first; the first as ReadImported read it.
std::variant<Frames, Stop> ReadLaterFrames(const ConvertOptions& o, const Job& job, Frames frames,
                                           const ConvertServices& services, std::ostream& err) {
    const ImportOptions options = ImportOptionsOf(o);
    const bool textForm = InfoOf(o.form).text && !o.crop && !o.resize;
    std::optional<Size> tooLarge;
    std::string error;
    const auto convert = [&] {
        error = services.convertFrames(job.input, options, [&](int index, int, Picture picture) {
            if (index == 0) return true;
            if (textForm && TooLargeForScreen(picture.width, picture.height)) {
                tooLarge = Size{picture.width, picture.height};
                return false;
            }
            frames.push_back(std::move(picture));
            return true;
        });
    };
    if (job.onServiceThread)
        job.onServiceThread(convert);
    else
        convert();
    if (tooLarge) return Stop{TooLarge(err, job.name, *tooLarge)};
    if (!error.empty()) {
        err << kProgram << ": " << error << '\n';
        return Stop{1};
    }
    return frames;
}

std::variant<Frames, Stop> ReadPicture(const ConvertOptions& o, const Job& job, std::istream& in,
                                       const ConvertServices& services, const BitmapStream* stream,
                                       std::ostream& err) {
    const bool piped = job.input == "-";
    if (job.beforeRead) job.beforeRead();
    std::vector<std::uint8_t> bytes;
    bool whole = false;  // the head is the whole file: the decoders need not open it again
    if (piped) {
        // Standard input is read into memory first (a pipe cannot seek), bounded like a picture.
        if (!ReadBounded(in, bytes, kMaxSourceTextBytes)) return Stop{TooLongInput(err, job.name)};
    } else if (const std::string problem = NonRegularInputProblem(job.input); !problem.empty()) {
        err << kProgram << ": " << problem << '\n';
        return Stop{1};
    } else if (!ReadHead(job.input, bytes, kSourceSniffBytes, err, &whole)) {
        // One look tells a bitmap (which the reader then reads itself), source text, or a
        // picture for the import: opening the file once more for it costs more than the bytes.
        return Stop{1};
    }
    const InputKind kind = ClassifyInput(AsText(bytes));
    // Every bitmap goes to the reader, which names what it refuses and that --import decodes it.
    const bool bitmap = kind == InputKind::Bitmap || kind == InputKind::BitmapForImport;
    if (bitmap && !o.import && !o.importOption)
        return OneFrame(ReadBitmap(o, job, piped ? &bytes : nullptr, stream, err));
    if (kind == InputKind::SourceText)
        return piped ? ReadSource(o, job, bytes, err) : ReadSourceFile(o, job, err);
    std::variant<Frames, Stop> first =
        OneFrame(ReadImported(o, job, bytes, piped || whole ? &bytes : nullptr, services, err));
    // Standard input is read for its first frame only: the frames are read from a file.
    const std::string format = DirectFormatOf(bytes.data(), bytes.size());
    if (!o.allFrames || piped || !services.convertFrames || std::holds_alternative<Stop>(first) ||
        (format != "gif" && format != "tiff"))
        return first;
    return ReadLaterFrames(o, job, std::move(std::get<Frames>(first)), services, err);
}

// Crops in place, then resizes: never two full-size copies of the picture.
std::optional<Stop> Edit(const ConvertOptions& o, Picture& picture, std::ostream& err) {
    if (o.crop) {
        const std::string bad = CheckCropArg(*o.crop, {picture.width, picture.height});
        if (!bad.empty()) {
            err << kProgram << ": " << bad << "\n";
            return Stop{2};
        }
        Crop(picture, o.crop->Start(), o.crop->End());
    }
    if (o.resize) picture = Resize(picture, *o.resize);
    return std::nullopt;
}

std::string PbmHeader(int width, int height) {
    return "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
}

// The written form of the picture: its text, or the PBM header (the PBM body is the picture's
// own bytes).
std::variant<std::string, Stop> Render(const ConvertOptions& o, const Job& job,
                                       const Picture& picture, std::ostream& err) {
    if (o.form == OutputForm::Pbm) return PbmHeader(picture.width, picture.height);
    const ScreenPosition centre = CentredPosition(picture.width, picture.height);
    const int x = o.x.value_or(centre.x), y = o.y.value_or(centre.y);
    if (TooLargeForScreen(picture.width, picture.height))
        return Stop{TooLarge(err, job.name, {picture.width, picture.height})};
    const OutputFormInfo& form = InfoOf(o.form);
    return form.text ? form.text(picture, {x, y}, 1) : std::string();
}

// Writes what `produce` makes to the output: standard output, or a file written safely.
int Write(const Job& job, const std::function<void(const PutData& put)>& produce, std::ostream& out,
          std::ostream& err) {
    if (job.beforeWrite && !job.beforeWrite()) return 1;
    const std::string& output = job.output;
    if (output.empty() || output == "-") {
        produce([&](std::string_view piece) {
            out.write(piece.data(), std::streamsize(piece.size()));
        });
        out.flush();
        if (!out) {
            err << kProgram << ": cannot write to standard output\n";
            return 1;
        }
        return 0;
    }
    const std::string failure = WriteFileAtomically(output, produce);
    if (!failure.empty()) {
        err << kProgram << ": " << failure << '\n';
        return 1;
    }
    return 0;
}

// A PBM or PNG of a whole bitmap, written as the reader decides its rows, a few dozen kilobytes
// at a time: the picture is never held, so its memory is never asked for.
int StreamBitmap(const ConvertOptions& o, CBmpImage& image, const Job& job, std::ostream& out,
                 std::ostream& err) {
    constexpr std::size_t kPiece = 64 * 1024;
    const Size size = image.GetSize();
    if (o.form == OutputForm::Png) {
        return Write(
            job,
            [&](const PutData& put) {
                PngStream png(size.width, size.height, o.scale, put);
                image.ConvertRows([&](const std::uint8_t* row) { png.AddRow(row); });
                png.Finish();
            },
            out, err);
    }
    const auto rowBytes = std::size_t(mono::BytesPerRow(size.width));
    return Write(
        job,
        [&](const PutData& put) {
            put(PbmHeader(size.width, size.height));
            std::string piece;
            piece.reserve(kPiece + rowBytes);
            image.ConvertRows([&](const std::uint8_t* row) {
                piece.append(reinterpret_cast<const char*>(row), rowBytes);
                if (piece.size() >= kPiece) {
                    put(piece);
                    piece.clear();
                }
            });
            put(piece);
        },
        out, err);
}

// A PNG of the picture, or with --screen of the screen that shows it at the export position.
int WritePng(const ConvertOptions& o, const Job& job, const Picture& picture, std::ostream& out,
             std::ostream& err) {
    Picture screen;
    const Picture* shown = &picture;
    if (o.screen) {
        // The screen as the export text draws it, decoded from that text.
        if (TooLargeForScreen(picture.width, picture.height))
            return TooLarge(err, job.name, {picture.width, picture.height});
        const ScreenPosition centre = CentredPosition(picture.width, picture.height);
        const ScreenResult placed = LayOutExportText(
            MakeIconSourceC(picture, o.x.value_or(centre.x), o.y.value_or(centre.y)), job.name);
        if (!placed) {
            err << kProgram << ": " << placed.message() << '\n';
            return 1;
        }
        screen = placed.layout().screen;
        shown = &screen;
    }
    return Write(
        job,
        [&](const PutData& put) {
            PngStream png(shown->width, shown->height, o.scale, put);
            for (int y = 0; y < shown->height; ++y)
                png.AddRow(shown->bytes.data() + mono::IndexOf(0, y, shown->width));
            png.Finish();
        },
        out, err);
}

// Several frames: in a text form one sheet; as PBM or PNG one file a frame, named by
// SheetFramePath, which standard output cannot hold.
int WriteFrames(const ConvertOptions& o, const Job& job, const Frames& frames, std::ostream& out,
                std::ostream& err) {
    const OutputFormInfo& form = InfoOf(o.form);
    if (form.text) {
        std::vector<SheetPicture> sheet;
        sheet.reserve(frames.size());
        for (const Picture& picture : frames) {
            if (TooLargeForScreen(picture.width, picture.height))
                return TooLarge(err, job.name, {picture.width, picture.height});
            const ScreenPosition centre = CentredPosition(picture.width, picture.height);
            sheet.push_back({picture, {o.x.value_or(centre.x), o.y.value_or(centre.y)}});
        }
        const std::string text = MakeSheetText(o.form, sheet);
        return Write(
            job, [&](const PutData& put) { put(text); }, out, err);
    }
    if (job.output.empty() || job.output == "-") {
        err << kProgram << ": " << job.name << ": " << frames.size() << " frames are written one a "
            << "file in " << form.name << ": give -o FILE or -O DIR\n";
        return 1;
    }
    int status = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Job one = job;
        one.output = SheetFramePath(job.output, int(i + 1));
        const Picture& picture = frames[i];
        int written = 0;
        if (o.form == OutputForm::Png) {
            written = WritePng(o, one, picture, out, err);
        } else {
            const std::string header = PbmHeader(picture.width, picture.height);
            written = Write(
                one,
                [&](const PutData& put) {
                    put(header);
                    put({reinterpret_cast<const char*>(picture.bytes.data()),
                         picture.bytes.size()});
                },
                out, err);
        }
        if (written != 0) status = written;
    }
    return status;
}

int ConvertOne(const ConvertOptions& o, const Job& job, std::istream& in, std::ostream& out,
               std::ostream& err, const ConvertServices& services) {
    const BitmapStream stream = [&](CBmpImage& image) {
        return StreamBitmap(o, image, job, out, err);
    };
    // A whole bitmap as PBM or PNG goes out as its rows are decided.
    const bool streamed = (o.form == OutputForm::Pbm || (o.form == OutputForm::Png && !o.screen)) &&
                          !o.crop && !o.resize;
    auto read = ReadPicture(o, job, in, services, streamed ? &stream : nullptr, err);
    if (const Stop* stop = std::get_if<Stop>(&read)) return stop->status;
    Frames& frames = std::get<Frames>(read);
    for (Picture& picture : frames)
        if (const auto stop = Edit(o, picture, err)) return stop->status;
    if (frames.size() > 1) return WriteFrames(o, job, frames, out, err);
    Picture& picture = frames.front();
    if (o.form == OutputForm::Png) return WritePng(o, job, picture, out, err);
    const auto rendered = Render(o, job, picture, err);
    if (const Stop* stop = std::get_if<Stop>(&rendered)) return stop->status;
    const std::string& text = std::get<std::string>(rendered);
    // A PBM picture is written straight from the picture's bytes, after its header.
    const std::string_view body =
        o.form == OutputForm::Pbm
            ? std::string_view(reinterpret_cast<const char*>(picture.bytes.data()),
                               picture.bytes.size())
            : std::string_view();
    return Write(
        job,
        [&](const PutData& put) {
            put(text);
            put(body);
        },
        out, err);
}

// DIR/<input name without its extension>.txt (.pbm, .png).
std::string OutputInFolder(const ConvertOptions& o, const std::string& input) {
    const std::string stem =
        input == "-" ? std::string("stdin") : TextFromPath(PathFromText(input).stem());
    const std::string name = stem + "." + std::string(InfoOf(o.form).extension);
    return TextFromPath(PathFromText(o.outputDir) / PathFromText(name));
}

Job MakeJob(const ConvertOptions& o, const std::string& input) {
    Job job;
    job.input = input;
    job.name = input == "-" ? "standard input" : input;
    job.output = o.outputDir.empty() ? o.output : OutputInFolder(o, input);
    return job;
}

// What a name leads to, so that two names of one file count as one: empty for standard input.
std::filesystem::path::string_type FileKey(const std::string& name) {
    if (name == "-") return {};
    const std::filesystem::path given = PathFromText(name);
    std::error_code ec;
    std::filesystem::path key = std::filesystem::weakly_canonical(given, ec);
    if (ec) key = std::filesystem::absolute(given, ec).lexically_normal();
    return key.native();
}

// FileKey for the many names of a batch: each folder is resolved once, so that a thousand files
// in one folder cost a thousand lstat calls rather than a stat and a readlink for every part of
// every name, all before the first input starts.
class FileKeys {
public:
    std::filesystem::path::string_type Of(const std::string& name) {
        namespace fs = std::filesystem;
        if (name == "-") return {};
        const fs::path given = PathFromText(name);
        std::error_code ec;
        // A name whose last part is a link leads where the link does: resolved whole.
        const fs::file_status status = fs::symlink_status(given, ec);
        const fs::path absolute = fs::absolute(given, ec);
        const fs::path file = absolute.filename();
        if (ec || fs::is_symlink(status) || file.empty() || file == "." || file == "..")
            return FileKey(name);
        const fs::path folder = absolute.parent_path();
        auto known = m_folders.find(folder.native());
        if (known == m_folders.end()) {
            fs::path resolved = fs::weakly_canonical(folder, ec);
            if (ec) resolved = folder.lexically_normal();
            known = m_folders.emplace(folder.native(), std::move(resolved)).first;
        }
        return (known->second / file).native();
    }

private:
    std::map<std::filesystem::path::string_type, std::filesystem::path> m_folders;
};

// Several inputs converted by `workers` threads at once, with the messages, the files and the
// exit status of converting them one after the other. Threads take the inputs in their order;
// each input's messages are kept and printed in that order, by whichever thread finishes the
// input that lets them out; the calling thread first works out which earlier inputs each input
// waits for, handing the inputs over as it goes, then runs what needs the decoder services. An
// input that reads standard input, or a file an earlier input writes, waits for that input before
// reading; one that writes a file an earlier input reads or writes waits for it before writing;
// with --crop, where a picture can end the run with a usage error, every input waits for all
// earlier ones before writing, and writes nothing once the run has ended. No wait is for a later
// input, so the earliest unfinished input always goes on.
int RunBatch(const ConvertOptions& o, std::istream& in, std::ostream& out, std::ostream& err,
             const ConvertServices& services, std::size_t workers) {
    struct Slot {
        Job job;
        std::vector<std::size_t> readAfter, writeAfter;
        std::ostringstream messages;
        int status = 0;
        std::exception_ptr failure;
        bool done = false;
    };
    const std::size_t count = o.inputs.size();
    std::vector<Slot> slots(count);

    std::mutex mutex;
    // Two wake-ups, so that a finished input costs no thread switch unless someone waits for
    // it: `changed` for the threads that wait for earlier inputs or for a task on the services'
    // thread (`waiting` counts them), `mainWake` for the calling thread, which waits for a task
    // or the end.
    std::condition_variable changed;
    std::condition_variable mainWake;
    std::size_t waiting = 0;
    // The messages go out in input order, each input's as soon as it and every earlier one are
    // done, written by the thread that finished the input (under the lock, so in order).
    std::size_t printed = 0;  // the inputs whose messages are out
    bool stopped = false;     // an input ended the run: no later messages
    int status = 0;
    std::exception_ptr failure;
    const auto printReady = [&] {
        while (!stopped && printed < count && slots[printed].done) {
            Slot& slot = slots[printed++];
            err << std::move(slot.messages).str();
            if (slot.failure) {
                failure = slot.failure;
                stopped = true;
            } else if (slot.status == 2) {
                status = 2;
                stopped = true;
            } else if (slot.status != 0) {
                status = 1;
            }
        }
    };
    std::size_t next = 0;         // the next input a thread takes
    std::size_t analysed = 0;     // the inputs whose job and waits are known
    bool analysisFailed = false;  // working them out threw: no more inputs are taken
    std::size_t firstUndone = 0;  // every input before it is done
    std::size_t ended = count;    // the input that ended the run (a usage error), if any
    std::size_t running = workers;
    struct Task {
        const std::function<void()>* work;
        bool finished;
    };
    std::deque<Task*> tasks;
    const auto allDone = [&](const std::vector<std::size_t>& after) {
        return std::all_of(after.begin(), after.end(),
                           [&](std::size_t a) { return slots[a].done; });
    };

    const auto wait = [&](std::unique_lock<std::mutex>& lock, const auto& ready) {
        ++waiting;
        changed.wait(lock, ready);
        --waiting;
    };
    const auto work = [&] {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (next >= analysed && next < count && !analysisFailed)
                    wait(lock, [&] { return next < analysed || analysisFailed; });
                if (next >= count || next > ended || analysisFailed) break;
                i = next++;
            }
            Slot& slot = slots[i];
            Job& job = slot.job;
            // Most inputs wait for nothing: they take no lock for it.
            job.beforeRead = [&, i] {
                if (slots[i].readAfter.empty()) return;
                std::unique_lock<std::mutex> lock(mutex);
                wait(lock, [&] { return allDone(slots[i].readAfter); });
            };
            job.beforeWrite = [&, i] {
                std::unique_lock<std::mutex> lock(mutex);
                wait(lock,
                     [&] { return o.crop ? firstUndone == i : allDone(slots[i].writeAfter); });
                return ended > i;
            };
            job.onServiceThread = [&](const std::function<void()>& what) {
                Task task{&what, false};
                std::unique_lock<std::mutex> lock(mutex);
                tasks.push_back(&task);
                mainWake.notify_one();
                wait(lock, [&] { return task.finished; });
            };
            int status = 1;
            try {
                status = ConvertOne(o, job, in, out, slot.messages, services);
            } catch (...) {
                slot.failure = std::current_exception();
            }
            bool wakeWaiting = false;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                slot.status = status;
                slot.done = true;
                if (status == 2 || slot.failure) ended = std::min(ended, i);
                while (firstUndone < count && slots[firstUndone].done)
                    ++firstUndone;
                printReady();
                wakeWaiting = waiting > 0;
            }
            if (wakeWaiting) changed.notify_all();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        --running;
        mainWake.notify_one();
    };
    // An interrupt ends the run between writes, as with one input at a time.
    const InterruptsWaitForWrites interrupts;
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < workers; ++w)
        threads.emplace_back(work);

    // Which earlier inputs each input waits for, worked out while the threads already convert
    // the first ones: the names of a large batch take milliseconds to resolve. Inputs are handed
    // over in small groups, the first at once.
    constexpr std::size_t kHandOver = 16;
    std::exception_ptr analysisFailure;
    try {
        using Key = std::filesystem::path::string_type;
        std::map<Key, std::size_t> lastWriter;
        std::map<Key, std::vector<std::size_t>> readers;  // since that file's last writer
        std::optional<std::size_t> lastPiped;
        FileKeys keys;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& input = o.inputs[i];
            Slot& slot = slots[i];
            slot.job = MakeJob(o, input);
            const Key from = keys.Of(input), to = keys.Of(slot.job.output);
            if (input == "-") {
                if (lastPiped) slot.readAfter.push_back(*lastPiped);
                lastPiped = i;
            } else if (const auto w = lastWriter.find(from); w != lastWriter.end()) {
                slot.readAfter.push_back(w->second);
            }
            if (const auto w = lastWriter.find(to); w != lastWriter.end())
                slot.writeAfter.push_back(w->second);
            std::vector<std::size_t>& before = readers[to];
            slot.writeAfter.insert(slot.writeAfter.end(), before.begin(), before.end());
            before.clear();
            if (input != "-") readers[from].push_back(i);
            lastWriter[to] = i;
            if (i % kHandOver == 0 || i + 1 == count) {
                bool wake = false;
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    analysed = i + 1;
                    wake = waiting > 0;
                }
                if (wake) changed.notify_all();
            }
        }
    } catch (...) {
        analysisFailure = std::current_exception();
        const std::lock_guard<std::mutex> lock(mutex);
        analysisFailed = true;
    }
    changed.notify_all();

    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            mainWake.wait(lock, [&] { return !tasks.empty() || running == 0; });
            while (!tasks.empty()) {
                Task* task = tasks.front();
                tasks.pop_front();
                lock.unlock();
                (*task->work)();
                lock.lock();
                task->finished = true;
                changed.notify_all();
            }
            if (running == 0) break;
        }
        printReady();
    }
    for (std::thread& t : threads)
        t.join();
    if (analysisFailure) std::rethrow_exception(analysisFailure);
    if (failure) std::rethrow_exception(failure);
    return status;
}

}  // namespace

std::optional<ConvertOptions> ParseConvertArgs(const std::vector<std::string>& args,
                                               std::string& error) {
    ConvertOptions o;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            o.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        // "--name=value" gives a long option its value in the same argument.
        std::optional<std::string> value;
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg.resize(arg.find('='));
        }
        const OptionDefinition* spec = FindOption(arg);
        if (!spec) {
            error = "unknown option '" + args[i] + "'";
            return std::nullopt;
        }
        if (spec->takesValue && !value) {
            if (i + 1 >= args.size()) {
                error = "option " + arg + " needs a value";
                return std::nullopt;
            }
            value = args[++i];
        }
        error = spec->apply(o, arg, value.value_or(std::string()));
        if (!error.empty()) return std::nullopt;
    }
    if (o.inputs.empty() && !o.help && !o.version) {
        error = "no input file given";
        return std::nullopt;
    }
    if (!o.output.empty() && !o.outputDir.empty()) {
        error = "-o and -O cannot be given together";
        return std::nullopt;
    }
    if (o.screen && o.form != OutputForm::Png) {
        error = "--screen needs -f png";
        return std::nullopt;
    }
    return o;
}

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunConvert(args, std::cin, out, err);
}

int RunConvert(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err, const ConvertServices& services) {
    std::string error;
    const auto parsed = ParseConvertArgs(args, error);
    if (!parsed) {
        err << kProgram << ": " << error << "\nTry 'pictoma-convert --help' for more.\n";
        return 2;
    }
    const ConvertOptions& o = *parsed;
    if (o.help) {
        out << kUsageHead << kDitherHelp << kUsageTail;
        return 0;
    }
    if (o.version) {
        out << "pictoma-convert " PICTOMA_VERSION "\n";
        return 0;
    }

    if (o.inputs.size() > 1 && o.outputDir.empty()) {
        err << kProgram << ": several inputs need -O DIR (one output file each)\n"
            << "Try 'pictoma-convert --help' for more.\n";
        return 2;
    }
    const std::size_t workers = std::min<std::size_t>(
        o.inputs.size(),
        o.jobs > 0 ? unsigned(o.jobs) : std::max(1u, std::thread::hardware_concurrency()));
    if (workers > 1) return RunBatch(o, in, out, err, services, workers);
    int status = 0;
    for (const std::string& input : o.inputs) {
        const Job job = MakeJob(o, input);
        const int one = ConvertOne(o, job, in, out, err, services);
        // A usage error found on the way (a crop outside this picture) ends the run as such.
        if (one == 2) return 2;
        if (one != 0) status = 1;
    }
    return status;
}

}  // namespace pictoma
