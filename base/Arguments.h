#pragma once
// A program's command-line arguments as std::string, in the encoding paths are held in (see
// PathText.h): as given on Linux; on Windows from the wide command line in UTF-8, since the
// narrow argv loses every character outside the ANSI code page.

#include <string>
#include <vector>

namespace pictoma {

// The arguments after the program's name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace pictoma
