/*
 * Picks the default destination folder from the platform's desktop and home locations, ending it
 * with the native separator.
 */
#include "desktop_folder.h"

#include "platform/native_path.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace brassmoor {

QString DesktopFolderFrom(const QString& desktopLocation, const QString& homeLocation) {
    QString folder = desktopLocation;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = homeLocation;
    // A location already ending in the separator keeps just that one.
    if (!folder.endsWith(kNativeSeparator))
        folder += kNativeSeparator;
    return folder;
}

QString GetDesktopFolder() {
    return DesktopFolderFrom(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                             QDir::homePath());
}

} // namespace brassmoor
