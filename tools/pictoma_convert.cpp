#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "Convert.h"

namespace {

namespace fs = std::filesystem;

// A module of the converter's services, loaded on first use: beside the program in a build tree,
// or where the install rules put it. Its entry point fills in the services it provides. Null,
// with `why` set, when it cannot be loaded. Linux-only (dlopen, /proc).
const pictoma::ConvertServices* LoadModule(const char* file, const char* entryName,
                                           pictoma::ConvertServices& services, bool& tried,
                                           std::string& failure, std::string& why) {
    if (!tried) {
        tried = true;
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
    why = failure;
    return &services;
}

// The Qt decoder module: every picture format Qt's readers know.
const pictoma::ConvertServices* LoadDecoder(std::string& why) {
    static pictoma::ConvertServices services;
    static std::string failure;
    static bool tried = false;
    LoadModule("pictoma-decode.so", "pictoma_convert_services", services, tried, failure, why);
    return services.decode ? &services : nullptr;
}

// The direct decoders' module: PNG, JPEG, GIF, WebP and TIFF without Qt.
const pictoma::ConvertServices* LoadDirect(std::string& why) {
    static pictoma::ConvertServices services;
    static std::string failure;
    static bool tried = false;
    LoadModule("pictoma-direct.so", "pictoma_direct_services", services, tried, failure, why);
    return services.importDirect ? &services : nullptr;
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
    lazy.importDirect = [](const pictoma::EncodedInput& input,
                           const pictoma::DirectOptions& options,
                           const pictoma::ImportOptions& importOptions,
                           const pictoma::ConvertServices::SizeCheck& check) {
        // Without the module, every picture goes the Qt road.
        std::string why;
        const pictoma::ConvertServices* s = LoadDirect(why);
        return s ? s->importDirect(input, options, importOptions, check) : pictoma::DirectImport{};
    };
    return lazy;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::ios::sync_with_stdio(false);
    return pictoma::RunConvert(args, std::cin, std::cout, std::cerr, LazyServices());
}
