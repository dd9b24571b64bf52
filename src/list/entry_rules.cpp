/*
 * Rules for paths joining the copy list: refusing a path whose attributes cannot be read and the
 * text shown for it, repairing a root doubled by a join, and an entry's folder part.
 */
#include "entry_rules.h"

#include "platform/file_attributes.h"
#include "platform/platform_error.h"

namespace brassmoor {

bool HasBadCharacters(const QString& path) {
    try {
        QueryAttributes(path);
        return false;
    } catch (const PlatformError&) {
        return true;
    }
}

QString BadNameMessage(const QString& path) {
    return path +
           QStringLiteral("\r\rwas not added because it has bad characters in the filename.");
}

void ShowBadNameMessage(UiService& ui, const QString& path) {
    ShowPlainMessage(ui, BadNameMessage(path));
}

QString FixDriveRoot(const QString& path, QChar separator) {
    if (separator == u'\\') {
        // QString::replace scans left to right and does not rescan its output.
        QString fixed = path;
        fixed.replace(QStringLiteral(":\\\\"), QStringLiteral(":\\"));
        return fixed;
    }
    const QString doubled = QString(separator) + separator;
    if (path.startsWith(doubled))
        return path.mid(1);
    return path;
}

QString ContainingFolder(const QString& entry, QChar separator) {
    const qsizetype cut = entry.lastIndexOf(separator);
    // No separator, or one only at the start, gives the root: "/a" and "a" both yield "/", while
    // "a/b" yields "a".
    return cut <= 0 ? QString(separator) : entry.left(cut);
}

} // namespace brassmoor
