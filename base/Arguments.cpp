/*
 * Returns the arguments after the program's name: on Windows, parsed again from the wide command
 * line and converted by TextFromPath; elsewhere, or if that parse fails, copied from argv.
 */
#include "Arguments.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include "PathText.h"
#endif

namespace pictoma {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        std::vector<std::string> args;
        for (int i = 1; i < count; ++i)
            args.push_back(TextFromPath(std::filesystem::path(wide[i])));
        ::LocalFree(wide);
        return args;
    }
#endif
    // With argc 0 both ends are argv, so the list is empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace pictoma
