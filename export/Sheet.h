#pragma once
// A sheet: several pictures written one after the other in one text form, each exactly the text
// the form gives for one picture, one blank line between two of them. The first picture keeps
// the form's names; picture n > 1 names its data by SheetDataName ("str<n>", "icon<n>", and in
// BASIC "str<n>_<row>$", "icon<n>_<row>$"), so a one-picture sheet is the one picture's text.

#include <span>
#include <string>

#include "IconSource.h"
#include "OutputForms.h"
#include "mono.h"

namespace pictoma {

// The text of picture `number` (1-based) of a sheet in `form`; empty for the picture files
// (PBM, PNG), which hold one picture a file.
std::string SheetPictureText(OutputForm form, const Picture& picture, ScreenPosition at,
                             int number);

// The text of `pictures` in `form`, in order, each picture's text followed by CR LF and a blank
// line (an empty line, CR LF) before the next; nothing after the last one but what its own text
// ends with. Empty for the picture files and for no pictures.
std::string MakeSheetText(OutputForm form, std::span<const SheetPicture> pictures);

// The file the converter writes frame `number` (1-based) of a picture-file form to, when it
// writes one file a frame: the first frame goes to `path` itself, frame n to `path` with "-<n>"
// before its extension ("logo.pbm", "logo-2.pbm"; "logo" gives "logo-2").
std::string SheetFramePath(const std::string& path, int number);

}  // namespace pictoma
