#pragma once
// Paths held as std::string: the file system's own bytes on Linux, UTF-8 on Windows, where the
// narrow C and C++ library calls would take them in the ANSI code page and lose every character
// outside it. Every file opened by a name held as std::string goes through these.

#include <cstdio>
#include <filesystem>
#include <string>

namespace pictoma {

inline std::filesystem::path PathFromText(const std::string& text) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(text);
#endif
}

inline std::string TextFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
#else
    return path.string();
#endif
}

// std::fopen for a path held as std::string; `mode` is plain ASCII ("rb", "wb").
inline std::FILE* OpenFile(const std::string& path, const char* mode) {
#ifdef _WIN32
    std::wstring wideMode;
    for (const char* m = mode; *m; ++m)
        wideMode += wchar_t(*m);
    return ::_wfopen(PathFromText(path).c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

}  // namespace pictoma
