#include "run_progress.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace brassmoor {
namespace {

constexpr std::array<const char*, 7> kUnits = {"B", "kB", "MB", "GB", "TB", "PB", "EB"};

// value / by, rounded half up, for value >= 0 and by > 0, without overflowing.
qint64 roundedQuotient(qint64 value, qint64 by) {
    const qint64 rest = value % by;
    return value / by + (rest >= by - rest ? 1 : 0);
}

qint64 unitSize(int unit) {
    qint64 size = 1;
    for (int i = 0; i < unit; ++i)
        size *= 1000;
    return size;
}

// The largest unit in which the amount reads at least 1 once rounded.
int unitOf(qint64 bytes) {
    int unit = 0;
    while (unit + 1 < int(kUnits.size()) && roundedQuotient(bytes, unitSize(unit)) >= 1000)
        ++unit;
    return unit;
}

QString numberIn(qint64 bytes, int unit) {
    if (unit == 0)
        return QString::number(bytes);
    const qint64 tenths = roundedQuotient(bytes, unitSize(unit) / 10);
    if (tenths < 100)
        return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
    return QString::number(roundedQuotient(bytes, unitSize(unit)));
}

QString unitText(int unit) {
    return QString::fromLatin1(kUnits[size_t(unit)]);
}

} // namespace

QString FormatAmount(qint64 bytes) {
    bytes = std::max<qint64>(bytes, 0);
    const int unit = unitOf(bytes);
    return numberIn(bytes, unit) + u' ' + unitText(unit);
}

QString FormatAmountOf(qint64 done, qint64 total) {
    done = std::max<qint64>(done, 0);
    total = std::max<qint64>(total, 0);
    const int unit = unitOf(total);
    return numberIn(done, unit) + QStringLiteral(" of ") + numberIn(total, unit) + u' ' +
           unitText(unit);
}

QString FormatSpeed(double bytesPerSecond) {
    const double most = 9e18; // below the largest qint64
    const double speed = bytesPerSecond > 0 ? std::min(bytesPerSecond, most) : 0.0;
    return FormatAmount(std::llround(speed)) + QStringLiteral("/s");
}

QString FormatTimeLeft(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    const qint64 fives = roundedQuotient(seconds, 5) * 5;
    if (fives < 60)
        return QStringLiteral("about %1 s left").arg(std::max<qint64>(fives, 5));
    const qint64 minutes = roundedQuotient(seconds, 60);
    if (minutes < 60)
        return QStringLiteral("about %1 min left").arg(minutes);
    const qint64 tens = roundedQuotient(seconds, 600) * 10; // minutes
    if (tens % 60 == 0)
        return QStringLiteral("about %1 h left").arg(tens / 60);
    return QStringLiteral("about %1 h %2 min left").arg(tens / 60).arg(tens % 60);
}

} // namespace brassmoor
