#include "duplicate_rules.h"

#include "platform/directory_search.h"
#include "platform/file_attributes.h"
#include "platform/platform_error.h"

#include <QStringList>

namespace brassmoor {

QString FileNameOfPath(const QString& path, QChar separator) {
    return path.mid(path.lastIndexOf(separator) + 1);
}

bool FileFound(const QString& path) {
    // The search takes an empty last part, "*" and "*.*" as patterns and would
    // list a folder, but here they name one entry, as Linux allows.
    const QString name = FileNameOfPath(path);
    if (name.isEmpty())
        return false;
    if (name == u"*" || name == u"*.*") {
        try {
            const FileAttributes attributes = QueryAttributes(path);
            return !attributes.folder && !attributes.system && !attributes.hidden;
        } catch (const PlatformError&) {
            return false;
        }
    }
    return !FirstMatch(path, SearchMask::Files).isEmpty();
}

QString DestinationFolderPath(const QString& destinationText, QChar separator) {
    return destinationText.endsWith(separator) ? destinationText : destinationText + separator;
}

QString PlainTarget(const QString& destinationFolderPath, const QString& sourcePath,
                    QChar separator) {
    return destinationFolderPath + FileNameOfPath(sourcePath, separator);
}

QString PathBasedTarget(const QString& destinationFolderPath, const QString& plainTarget,
                        QChar separator) {
    QStringList parts = plainTarget.split(separator, Qt::KeepEmptyParts);
    parts.removeFirst(); // the drive, or the empty text before a leading separator
    return destinationFolderPath + parts.join(u'_');
}

QString CounterTarget(const QString& plainTarget, CollisionCounter counter, QChar separator) {
    const qsizetype nameStart = plainTarget.lastIndexOf(separator) + 1;
    const qsizetype lastDot = plainTarget.lastIndexOf(u'.');
    const QString number = QString::number(counter);
    if (lastDot < nameStart)
        return plainTarget + number;
    return plainTarget.left(lastDot) + number + plainTarget.mid(lastDot);
}

QString ResolveTarget(const QString& destinationFolderPath, const QString& sourcePath,
                      DuplicateRule rule, CollisionCounter& counter, QChar separator,
                      const FoundTest& found) {
    const QString target = PlainTarget(destinationFolderPath, sourcePath, separator);
    const auto isFound = [&](const QString& path) { return found ? found(path) : FileFound(path); };
    if (rule == DuplicateRule::RenameFromPath) {
        if (isFound(target))
            return PathBasedTarget(destinationFolderPath, target, separator);
    } else if (rule == DuplicateRule::CounterAtEnd) {
        if (isFound(target))
            return CounterTarget(target, counter++, separator);
    }
    return target;
}

} // namespace brassmoor
