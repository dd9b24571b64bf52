#pragma once

#include <QByteArray>
#include <QCursor>
#include <QPoint>
#include <QString>
#include <optional>

namespace brassmoor {

// The hot spot a Windows cursor file (.cur) names for its first image.
std::optional<QPoint> CursorHotSpot(const QByteArray& fileBytes);

// The cursor in a .cur file (or any picture Qt reads), with its own hot spot;
// nothing when the file cannot be read as a picture.
std::optional<QCursor> LoadCursorFile(const QString& path);

} // namespace brassmoor
