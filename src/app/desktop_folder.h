#pragma once

#include <QString>

namespace brassmoor {

// The desktop folder with one trailing separator. The desktop is used when it
// exists, the home folder otherwise, so the default destination is a real folder.
QString GetDesktopFolder();
QString DesktopFolderFrom(const QString& desktopLocation, const QString& homeLocation);

} // namespace brassmoor
