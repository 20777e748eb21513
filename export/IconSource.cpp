/*
 * Builds the two export texts: AppendSourceRows writes the values, then show_image calls follow,
 * one for the whole C array, one per row in BASIC.
 */
#include "IconSource.h"

#include "SourceRows.h"

namespace pictoma {

std::string SheetDataName(std::string_view base, int number) {
    std::string name(base);
    // Picture 1 keeps the bare base, so "icon" for 1 and "icon12" for 12.
    if (number != 1) AppendInt(name, number);
    return name;
}

std::string MakeIconSourceC(const Picture& picture, int x, int y, int number) {
    const std::string name = SheetDataName("icon", number);
    std::string text = "char " + name + "[]={\r\n";
    AppendSourceRows(text, picture, {SourceValue::Hex, ",", ", \r\n", "};\r\n"});
    text += "show_image(";
    // A comma follows every argument, so the name ends the list: a 16 x 8 picture at (10, 20)
    // gives show_image(10,20,16,8,icon).
    for (int v : {x, y, picture.width, picture.height}) {
        AppendInt(text, v);
        text += ',';
    }
    text += name;
    text += ')';
    return text;
}

std::string MakeIconSourceBasic(const Picture& picture, int x, int y, int number) {
    const std::string rows = SheetDataName("icon", number) + "_";
    std::string text = rows + "0$=";
    AppendSourceRows(text, picture, {SourceValue::Chr, "+", "\r\n", "\r\n", rows.c_str()});
    for (int j = 0; j < picture.height; ++j) {
        text += "show_image(";
        // Row j is drawn one pixel high at y + j: with y 20, row 2 is
        // show_image(x,22,width,1,icon_2$).
        for (int v : {x, y + j, picture.width, 1}) {
            AppendInt(text, v);
            text += ',';
        }
        text += rows;
        AppendInt(text, j);
        text += "$)\r\n";
    }
    return text;
}

}  // namespace pictoma
