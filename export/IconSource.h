#pragma once
// The texts of the export dialog: the picture's bytes, bit-reversed, with the terminal's
// show_image call that draws them at (x, y).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mono.h"

namespace pictoma {

// Valid positions of the picture's top-left corner on the terminal's screen.
inline constexpr int kExportMaxX = SCREEN_WIDTH - 1;
inline constexpr int kExportMaxY = SCREEN_HEIGHT - 1;

// A position on the terminal's screen.
struct ScreenPosition {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPosition&) const = default;
};

// The position that centres a width x height picture on the screen, as the export forms start
// (rounded toward zero).
constexpr ScreenPosition CentredPosition(int width, int height) {
    return {(SCREEN_WIDTH - width) / 2, (SCREEN_HEIGHT - height) / 2};
}

// The name of the data of picture `number` (1, 2, ...) of a sheet in a form whose data is named
// `base` ("str", "icon"): `base` itself for the first picture, so that a one-picture sheet is
// today's text, and `base` followed by the number for the others ("str2", "icon12"). The BASIC
// forms add "_<row>$" for each row, so every name is letters, digits, "_" and "$" as in the
// first picture's, and no two pictures' names meet: the first picture's rows carry "_" (or "0$")
// right after the base, the others' a digit.
std::string SheetDataName(std::string_view base, int number);

// One picture of a sheet and where the export forms draw it (the Save forms ignore `at`).
struct SheetPicture {
    Picture picture;
    ScreenPosition at;
};

// What the export dialog is given: the picture and the position it starts at.
struct ExportRequest {
    Picture picture;
    int x = 0;
    int y = 0;
    // A document of several pictures: all of them in order, each at its own position, the one
    // exported (`picture`, at the dialog's x and y) at `index`; the text is then the whole sheet.
    // Empty for one picture.
    std::vector<SheetPicture> sheet = {};
    std::size_t index = 0;
    // Told the dialog's position each time the text is made again, so that the picture keeps it.
    std::function<void(ScreenPosition)> positioned = {};
};

// C form: "char icon[]={" CR LF, one line per row of 0xHH values each followed by a comma, a
// blank and CR LF after each row except the last, which ends "};" CR LF; then
// "show_image(x,y,width,height,icon)" with no line end after it. `number` is the picture's place
// in a sheet (SheetDataName): picture n > 1 names its array "icon<n>".
std::string MakeIconSourceC(const Picture& picture, int x, int y, int number = 1);

// BASIC form: one variable per row ("icon_<r>$=" and its values as "chr$(v)" joined by "+"),
// then one "show_image(x,y+r,width,1,icon_<r>$)" per row. Every line ends in CR LF. Picture
// n > 1 of a sheet names its rows "icon<n>_<r>$".
std::string MakeIconSourceBasic(const Picture& picture, int x, int y, int number = 1);

}  // namespace pictoma
