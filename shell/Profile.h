#pragma once
// The editor's per-user settings store (recent files, zoom, import options), always opened under
// the names of ShellResources.h, so that every part of the editor, and every test that sets other
// application names, reads and writes the same one.

#include <QSettings>
#include <QString>

#include "ShellResources.h"

namespace pictoma::shell {

// In the default format: the system's own store (the registry on Windows) unless a test has
// chosen files of its own (the constructor that takes only the names would always use the
// system's store).
inline QSettings OpenProfile() {
    return QSettings(QSettings::defaultFormat(), QSettings::UserScope,
                     QString::fromUtf8(kSettingsOrganization),
                     QString::fromUtf8(kSettingsApplication));
}

}  // namespace pictoma::shell
