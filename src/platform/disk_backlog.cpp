/*
 * Reads the kernel's machine-wide memory report and adds its dirty and write-back counts into the
 * bytes not yet on the disks, or gives none when the report cannot be opened or a count cannot be
 * parsed.
 */
#include "disk_backlog.h"

#include <QByteArray>
#include <QFile>

namespace brassmoor {

std::optional<qint64> DataWaitingForDisks() {
    // /proc files report a size of 0: read them to the end.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return std::nullopt;
    qint64 kibibytes = 0;
    int found = 0;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (!line.startsWith("Dirty:") && !line.startsWith("Writeback:"))
            continue;
        // "Dirty:             17268 kB"
        bool ok = false;
        const qint64 value =
            line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        kibibytes += value;
        ++found;
    }
    // Two matched lines are needed; with fewer, the sum would leave a count out.
    if (found != 2)
        return std::nullopt;
    // The report counts kibibytes: 17268 kB gives 17682432 bytes.
    return kibibytes * 1024;
}

} // namespace brassmoor
