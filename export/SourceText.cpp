/*
 * Builds the Save texts: the array or first-row name comes from SheetDataName, then
 * AppendSourceRows writes the rows with the form's value style and separators.
 */
#include "SourceText.h"

#include "IconSource.h"
#include "SourceRows.h"

namespace pictoma {

std::string MakeSaveTextC(const Picture& picture, int number) {
    std::string text = SheetDataName("str", number) + "[]={";
    AppendSourceRows(text, picture, {SourceValue::Hex, ",", ",\r\n", "}"});
    return text;
}

std::string MakeSaveTextBasic(const Picture& picture, int number) {
    const std::string rows = SheetDataName("str", number) + "_";
    // Picture 1 keeps "str0$" for row 0; later pictures use their rows' stem, e.g. "str2_0$".
    std::string text = number == 1 ? "str0$=" : rows + "0$=";
    AppendSourceRows(text, picture, {SourceValue::Chr, "+", "\r\n", "", rows.c_str()});
    return text;
}

}  // namespace pictoma
