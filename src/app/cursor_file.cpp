/*
 * Finds the hot spot in a cursor file's header and builds a QCursor from the file's picture;
 * LoadCursorFile decodes the bytes through QPixmap and asks CursorHotSpot for where the pointer's
 * tip sits.
 */
#include "cursor_file.h"

#include <QFile>
#include <QPixmap>
#include <QtEndian>

namespace brassmoor {

std::optional<QPoint> CursorHotSpot(const QByteArray& fileBytes) {
    // Header: reserved, type (2 for cursors), count; then the first directory
    // entry, whose fields at 4 and 6 hold the hot spot.
    constexpr qsizetype kFirstEntry = 6;
    // The 6-byte header plus one 16-byte directory entry: 22 bytes at least.
    if (fileBytes.size() < kFirstEntry + 16)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(fileBytes.constData());
    if (qFromLittleEndian<quint16>(bytes) != 0 || qFromLittleEndian<quint16>(bytes + 2) != 2 ||
        qFromLittleEndian<quint16>(bytes + 4) == 0)
        return std::nullopt;
    return QPoint(qFromLittleEndian<quint16>(bytes + kFirstEntry + 4),
                  qFromLittleEndian<quint16>(bytes + kFirstEntry + 6));
}

std::optional<QCursor> LoadCursorFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QPixmap picture;
    if (!picture.loadFromData(bytes) || picture.isNull())
        return std::nullopt;
    // Pictures without a cursor header get (-1, -1), which QCursor turns into the picture's
    // centre.
    const QPoint hotSpot = CursorHotSpot(bytes).value_or(QPoint(-1, -1));
    return QCursor(picture, hotSpot.x(), hotSpot.y());
}

} // namespace brassmoor
