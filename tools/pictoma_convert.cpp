#include <climits>
#include <cstdio>
#include <filesystem>
#include <iostream>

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

// The Qt decoder module (other picture formats), loaded on first use: beside the
// program in a build tree, or where the install rules put it. Linux-only (dlopen, /proc).
const pictoma::ConvertServices* LoadDecoder(std::string& why) {
    static pictoma::ConvertServices services;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        const fs::path dir = ec ? fs::path(".") : self.parent_path();
        void* handle = nullptr;
        for (const fs::path& candidate :
             {dir / "pictoma-decode.so", dir / PICTOMA_DECODER_FROM_BIN / "pictoma-decode.so"}) {
            handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle) break;
            if (const char* e = ::dlerror()) failure = e;
        }
        using Entry = void (*)(pictoma::ConvertServices*);
        if (handle) {
            if (auto entry = reinterpret_cast<Entry>(::dlsym(handle, "pictoma_convert_services")))
                entry(&services);
            else
                failure = "the decoder module has no entry point";
        }
    }
    why = failure;
    return services.decode ? &services : nullptr;
}

pictoma::ConvertServices LazyServices() {
    pictoma::ConvertServices lazy;
    lazy.decode = [](const std::string& name, const std::vector<std::uint8_t>* bytes,
                     std::string& error, const pictoma::ConvertServices::SizeCheck& check)
        -> std::shared_ptr<const pictoma::PictureSource> {
        std::string why;
        const pictoma::ConvertServices* s = LoadDecoder(why);
        if (!s) {
            error = name +
                    ": cannot read this picture (the picture decoder could not be loaded: " + why +
                    ")";
            return nullptr;
        }
        return s->decode(name, bytes, error, check);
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
