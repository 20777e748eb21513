#pragma once
// Every form a picture is written in, described once: its name on the converter's command line,
// its file extension, its entry in the Save dialog or the export dialog, and its writer. The
// Save and export dialogs, the converter's -f and -O, and the Open dialog's filter take them from
// here, so that a new form is added in this one table.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "IconSource.h"
#include "mono.h"

namespace pictoma {

// The Save dialog's entries; the file name's extension plays no part in which form is written.
inline constexpr const char* kSaveFilterC = "C语言格式(*.txt)";
inline constexpr const char* kSaveFilterBasic = "Basic格式(*.txt)";

enum class OutputForm {
    C,            // Save: a byte array and nothing else
    Basic,        // Save: string variables, one a row, and nothing else
    CExport,      // Export: a byte array and one show_image call
    BasicExport,  // Export: string variables and one show_image call a row
    Pbm,          // binary PBM, of any size
    Png,          // one-bit PNG, of any size
};

struct OutputFormInfo {
    OutputForm form;
    std::string_view name;         // the converter's -f value
    std::string_view extension;    // of the files written in it, without the dot
    std::string_view saveFilter;   // the Save dialog's entry; empty when Save does not offer it
    std::string_view exportLabel;  // the export dialog's format entry; empty when not offered
    // The text of a picture within the terminal's screen, placed at `at` by the forms that draw
    // it with show_image, as picture `number` (1-based) of a sheet: the first keeps the form's
    // own names, a later one numbers them. Null for the picture files (PBM, PNG), which the
    // converter streams.
    std::string (*text)(const Picture& picture, ScreenPosition at, int number);
    // Read back by the source-text reader (Open, the converter); the picture files are read by
    // the import pipeline.
    bool readBack;
};

// The forms in the order the dialogs and the converter's help list them.
std::span<const OutputFormInfo> OutputForms();
const OutputFormInfo& InfoOf(OutputForm form);
// The forms the Save dialog offers, and those the export dialog offers, in their order.
std::vector<const OutputFormInfo*> SaveForms();
std::vector<const OutputFormInfo*> ExportForms();
// The form named `name` on the command line; null when none is.
const OutputFormInfo* FindOutputForm(std::string_view name);
// The command-line names, "c, basic, ..." for messages.
std::string OutputFormNames();

// The file names the source-text reader is offered in the Open dialog.
inline constexpr const char* kSourceTextPatterns = "*.txt *.c *.h *.bas";

}  // namespace pictoma
