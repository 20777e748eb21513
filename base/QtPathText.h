#pragma once
// Between Qt's file names and the paths the Qt-free code holds as std::string (see PathText.h):
// the local 8-bit encoding Qt uses for file names on Linux, UTF-8 on Windows. Header-only, for
// the Qt code of every folder.

#include <QFile>
#include <QString>
#include <string>

namespace pictoma {

inline std::string PathTextFromQt(const QString& path) {
#ifdef _WIN32
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

inline QString QtFromPathText(const std::string& path) {
#ifdef _WIN32
    return QString::fromStdString(path);
#else
    return QFile::decodeName(path.c_str());
#endif
}

}  // namespace pictoma
