#pragma once

#include <QString>
#include <QtGlobal>

namespace brassmoor {

// Pieces of a copy run's progress texts.

// "0 B", "950 B", "12 kB", "1.2 MB", "3.4 GB": decimal units, one decimal below
// 10, none from 10 on.
QString FormatAmount(qint64 bytes);
// "1.2 of 3.4 GB": both in the unit of the total.
QString FormatAmountOf(qint64 done, qint64 total);
// "48 MB/s".
QString FormatSpeed(double bytesPerSecond);
// "about 10 s left", "about 5 min left", "about 1 h 20 min left": to 5 s under a
// minute, to whole minutes under an hour, to 10 minutes above, so it reads steady.
QString FormatTimeLeft(qint64 seconds);

} // namespace brassmoor
