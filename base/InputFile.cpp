#include "InputFile.h"

#ifndef _WIN32
#include <sys/stat.h>
#else
#include <windows.h>

#include <string_view>

#include "PathText.h"
#endif

namespace pictoma {

std::string NotRegularFileText(const std::string& path) {
    return path + " is not a regular file";
}

std::string NonRegularInputProblem(const std::string& path) {
#ifndef _WIN32
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return {};
    return NotRegularFileText(path);
#else
    // Windows has no FIFOs in its file system, but names such as CON, NUL or COM1 (in any
    // folder) and \\.\pipe\... are devices: their full path is a device path.
    const std::wstring wide = PathFromText(path).wstring();
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return {};
    std::wstring full(n, L'\0');
    const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    full.resize(got < n ? got : 0);
    if (std::wstring_view(full).starts_with(LR"(\\.\)")) return NotRegularFileText(path);
    return {};
#endif
}

}  // namespace pictoma
