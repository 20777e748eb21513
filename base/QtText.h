#pragma once
// Qt strings from the program's own texts: UTF-8 (the framework texts, Chinese included) and
// Latin-1 (the source texts, whose bytes are all ASCII). Header-only, for the Qt code of every
// folder.

#include <QString>
#include <string_view>

namespace pictoma {

inline QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

}  // namespace pictoma
