#include "Sheet.h"

#include "SourceRows.h"
#include "SourceText.h"

namespace pictoma {

std::string SheetPictureText(OutputForm form, const Picture& picture, ScreenPosition at,
                             int number) {
    const OutputFormInfo& info = InfoOf(form);
    return info.text ? info.text(picture, at, number) : std::string();
}

std::string MakeSheetText(OutputForm form, std::span<const SheetPicture> pictures) {
    std::string text;
    if (!InfoOf(form).text) return text;
    int number = 0;
    for (const SheetPicture& sheet : pictures) {
        if (number > 0) {
            // The BASIC export form ends its last line; the others end without a line end.
            if (!text.ends_with("\r\n")) text += "\r\n";
            text += "\r\n";
        }
        text += SheetPictureText(form, sheet.picture, sheet.at, ++number);
    }
    return text;
}

std::string SheetFramePath(const std::string& path, int number) {
    if (number == 1) return path;
    // The extension starts at the last dot of the file's name, not of a folder's.
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) dot = path.size();
    std::string suffix = "-";
    AppendInt(suffix, number);
    return path.substr(0, dot) + suffix + path.substr(dot);
}

}  // namespace pictoma
