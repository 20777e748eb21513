#include <climits>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "Arguments.h"
#include "Convert.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#ifdef PICTOMA_CONVERT_STATIC_QT
#include "ConvertQt.h"
#endif
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

// The Qt decoding is linked in: a static program starts as fast with it as without.
pictoma::ConvertServices LazyServices() {
#ifdef PICTOMA_CONVERT_STATIC_QT
    return pictoma::QtConvertServices();
#else
    pictoma::ConvertServices none;
    none.decode = [](const std::string& name, const std::vector<std::uint8_t>*, std::string& error,
                     const pictoma::ConvertServices::SizeCheck&)
        -> std::shared_ptr<const pictoma::PictureSource> {
        error = name + ": cannot read this picture (built without the picture decoder)";
        return nullptr;
    };
    return none;
#endif
}

#else

namespace fs = std::filesystem;

// A module of the converter's services, loaded on first use: beside the program in a build tree,
// or where the install rules put it. Its entry point fills in the services it provides.
// Linux-only (dlopen, /proc).
struct Module {
    const char* file;
    const char* entryName;
    pictoma::ConvertServices services;
    std::string failure;   // why it could not be loaded
    std::once_flag tried;  // several inputs may be converted at once

    const pictoma::ConvertServices& Load() {
        std::call_once(tried, [this] { Open(); });
        return services;
    }

    void Open() {
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        const fs::path dir = ec ? fs::path(".") : self.parent_path();
        void* handle = nullptr;
        for (const fs::path& candidate : {dir / file, dir / PICTOMA_DECODER_FROM_BIN / file}) {
            handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle) break;
            if (const char* e = ::dlerror()) failure = e;
        }
        using Entry = void (*)(pictoma::ConvertServices*);
        if (handle) {
            if (auto entry = reinterpret_cast<Entry>(::dlsym(handle, entryName)))
                entry(&services);
            else
                failure = std::string(file) + " has no entry point";
        }
    }
};

// The Qt decoder module: every picture format Qt's readers know.
Module decoder{"pictoma-decode.so", "pictoma_convert_services", {}, {}, {}};
// The direct decoders' modules, without Qt: PNG, JPEG, GIF and WebP; and TIFF alone, whose library
// brings in the shared C++ runtime.
Module direct{"pictoma-direct.so", "pictoma_direct_services", {}, {}, {}};
Module directTiff{"pictoma-direct-tiff.so", "pictoma_direct_services", {}, {}, {}};

pictoma::ConvertServices LazyServices() {
    pictoma::ConvertServices lazy;
    lazy.decode = [](const std::string& name, const std::vector<std::uint8_t>* bytes,
                     std::string& error, const pictoma::ConvertServices::SizeCheck& check)
        -> std::shared_ptr<const pictoma::PictureSource> {
        const pictoma::ConvertServices& s = decoder.Load();
        if (!s.decode) {
            error = name + ": cannot read this picture (the picture decoder could not be loaded: " +
                    decoder.failure + ")";
            return nullptr;
        }
        return s.decode(name, bytes, error, check);
    };
    lazy.importDirect = [](const pictoma::EncodedInput& input,
                           const pictoma::DirectOptions& options,
                           const pictoma::ImportOptions& importOptions,
                           const pictoma::ConvertServices::SizeCheck& check) {
        // Without the module, every picture goes the Qt road.
        // The converter gives the format it read from the input's first bytes.
        const pictoma::ConvertServices& s = (input.format == "tiff" ? directTiff : direct).Load();
        return s.importDirect ? s.importDirect(input, options, importOptions, check)
                              : pictoma::DirectImport{};
    };
    lazy.convertFrames = [](const std::string& name, const pictoma::ImportOptions& options,
                            const pictoma::ConvertServices::FrameTaker& take) {
        const pictoma::ConvertServices& s = decoder.Load();
        if (!s.convertFrames)
            return name +
                   ": cannot read the frames of this picture (the picture decoder could "
                   "not be loaded: " +
                   decoder.failure + ")";
        return s.convertFrames(name, options, take);
    };
    return lazy;
}

#endif

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = pictoma::ProgramArguments(argc, argv);
#ifdef _WIN32
    // Bitmaps and PNG files pass through the standard streams byte for byte: no CR added before
    // each LF, no end at a Ctrl+Z.
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    return pictoma::RunConvert(args, std::cin, std::cout, std::cerr, LazyServices());
}
