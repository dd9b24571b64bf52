#include "run_progress.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

// How the time left is estimated. A run's time goes partly into work per file
// (open, create, close, metadata) and partly into moving bytes, so the fraction
// done is a blend of the entries' fraction and the bytes' fraction, weighted by
// the share of the time that goes into bytes. That share comes from a
// least-squares fit, time ≈ a·entries + b·bytes, over the steps seen so far
// (older steps fading), pulled slightly towards a file costing as much as a
// megabyte where the steps cannot tell the two apart. The pace comes from the
// entries and bytes done over the last few seconds (more when the run reports
// seldom), smoothed, so a lasting change of rate shows within seconds.
// Between texts the shown time counts down with the clock while the estimate
// stays near it, is drawn towards the estimate when that is further, and jumps
// to it only when it is well away, so a steady run reads steady.

namespace brassmoor {
namespace {

constexpr qint64 kSampleMs = 250;        // the least spacing of the points kept
constexpr qint64 kWindowMs = 7000;       // the speeds are measured over this much,
constexpr size_t kWindowPoints = 16;     // and over this many points when they come slowly
constexpr double kSmoothingMs = 1500;    // time constant of the speeds' smoothing
constexpr double kFitHalfLifeMs = 30000; // a step's weight in the fit halves in this time
constexpr double kFileBytes = 1e6;       // a file's own work, in bytes, until the fit tells
constexpr double kFitPull = 1e-4;        // how much that pulls, against the fit's own scale
constexpr double kLeftSlack = 0.05;      // the shown time counts down while this near,
constexpr double kLeftPull = 0.2;        // is drawn nearer by this much a second,
constexpr double kLeftBand = 0.15;       // and jumps when the estimate is further than this
constexpr double kLeftBandMinSeconds = 2.0;
constexpr double kLongestLeftSeconds = 100.0 * 24 * 3600; // beyond: no telling

const QString kSeparator = QStringLiteral(u" \u00B7 ");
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

RunProgressText::RunProgressText(qint64 startMs)
    : m_startMs(startMs)
    , m_points{Point{startMs, 0, 0}}
    , m_smoothedMs(startMs) {}

std::optional<QString> RunProgressText::update(qint64 nowMs, const RunAmounts& amounts) {
    record(nowMs, amounts);
    if (nowMs - m_startMs < kFirstTextMs)
        return std::nullopt;
    if (m_lastTextMs && nowMs - *m_lastTextMs < kTextIntervalMs)
        return std::nullopt;
    m_lastTextMs = nowMs;
    smoothSpeeds(nowMs, amounts);
    estimateLeft(nowMs, amounts);
    QString shown = text(amounts);
    if (shown == m_shown)
        return std::nullopt;
    m_shown = shown;
    return shown;
}

void RunProgressText::record(qint64 nowMs, const RunAmounts& amounts) {
    const Point& last = m_points.back();
    if (nowMs - last.ms < kSampleMs)
        return;
    const double f = double(amounts.entriesDone - last.entries);
    const double b = double(amounts.bytesDone - last.bytes);
    const double t = double(nowMs - last.ms) / 1000;
    const double keep = std::exp2(-double(nowMs - last.ms) / kFitHalfLifeMs);
    m_ff = m_ff * keep + f * f;
    m_fb = m_fb * keep + f * b;
    m_bb = m_bb * keep + b * b;
    m_ft = m_ft * keep + f * t;
    m_bt = m_bt * keep + b * t;
    m_points.push_back({nowMs, amounts.entriesDone, amounts.bytesDone});
    dropOldPoints(nowMs);
}

void RunProgressText::dropOldPoints(qint64 nowMs) {
    while (m_points.size() > kWindowPoints && m_points[1].ms <= nowMs - kWindowMs)
        m_points.pop_front();
}

void RunProgressText::smoothSpeeds(qint64 nowMs, const RunAmounts& amounts) {
    dropOldPoints(nowMs);
    const Point& from = m_points.front();
    if (nowMs <= from.ms)
        return;
    const double seconds = double(nowMs - from.ms) / 1000;
    const double entrySpeed = double(amounts.entriesDone - from.entries) / seconds;
    const double byteSpeed = double(amounts.bytesDone - from.bytes) / seconds;
    if (!m_entrySpeed) {
        m_entrySpeed = entrySpeed;
        m_byteSpeed = byteSpeed;
    } else {
        const double step = 1 - std::exp(-double(nowMs - m_smoothedMs) / kSmoothingMs);
        *m_entrySpeed += step * (entrySpeed - *m_entrySpeed);
        m_byteSpeed += step * (byteSpeed - m_byteSpeed);
    }
    m_smoothedMs = nowMs;
}

void RunProgressText::estimateLeft(qint64 nowMs, const RunAmounts& amounts) {
    const qint64 entriesTotal = amounts.entriesTotal;
    const qint64 bytesTotal = amounts.bytesTotal.value_or(-1);
    // Without the bytes to go there is no telling the time to go.
    if (!m_entrySpeed || bytesTotal < 0 || entriesTotal <= 0) {
        m_left.reset();
        return;
    }
    const double share = bytesShare(entriesTotal, bytesTotal);
    const double entriesLeft =
        std::clamp(1 - double(amounts.entriesDone) / double(entriesTotal), 0.0, 1.0);
    const double bytesLeft =
        bytesTotal > 0 ? std::clamp(1 - double(amounts.bytesDone) / double(bytesTotal), 0.0, 1.0)
                       : 0.0;
    const double pace =
        (1 - share) * *m_entrySpeed / double(entriesTotal) +
        (bytesTotal > 0 ? share * m_byteSpeed / double(bytesTotal) : 0.0); // of the run per second
    const double estimate = ((1 - share) * entriesLeft + share * bytesLeft) / pace;
    if (!(pace > 0) || !(estimate < kLongestLeftSeconds)) {
        m_left.reset();
        return;
    }
    if (m_left) {
        const double seconds = double(nowMs - m_leftMs) / 1000;
        const double countedDown = *m_left - seconds;
        const double gap = estimate - countedDown;
        const double slack = kLeftSlack * estimate;
        if (std::abs(gap) > std::max(kLeftBand * estimate, kLeftBandMinSeconds))
            m_left = estimate;
        else
            m_left = countedDown +
                     std::min(kLeftPull * seconds, 1.0) * (gap - std::clamp(gap, -slack, slack));
    } else {
        m_left = estimate;
    }
    m_leftMs = nowMs;
}

// The share of the run's time that goes into bytes, from the fit
// time ≈ a·entries + b·bytes with a, b >= 0. It is solved for c = a / kFileBytes
// and b, both per byte, with a slight pull towards c = b where the steps cannot
// tell the two apart (files all alike, or none finished yet).
double RunProgressText::bytesShare(qint64 entriesTotal, qint64 bytesTotal) const {
    if (bytesTotal <= 0)
        return 0;
    if (entriesTotal <= 0)
        return 1;
    const double ff = m_ff * kFileBytes * kFileBytes;
    const double fb = m_fb * kFileBytes;
    const double bb = m_bb;
    const double ft = m_ft * kFileBytes;
    const double bt = m_bt;
    const double pull = kFitPull * (ff + bb);
    const double det = (ff + pull) * (bb + pull) - (fb - pull) * (fb - pull);
    double c = 1;
    double b = 1;
    if (pull > 0 && det > 1e-9 * (ff + pull) * (bb + pull)) {
        c = ((bb + pull) * ft - (fb - pull) * bt) / det;
        b = ((ff + pull) * bt - (fb - pull) * ft) / det;
        if (c < 0) {
            c = 0;
            b = std::max(bt / (bb + pull), 0.0);
        } else if (b < 0) {
            b = 0;
            c = std::max(ft / (ff + pull), 0.0);
        }
        if (!(c + b > 0))
            c = b = 1;
    }
    const double filesTime = c * kFileBytes * double(entriesTotal);
    const double bytesTime = b * double(bytesTotal);
    return bytesTime / (filesTime + bytesTime);
}

QString RunProgressText::text(const RunAmounts& amounts) const {
    QStringList parts;
    const int percent =
        amounts.entriesTotal > 0
            ? qRound(100.0 * double(amounts.entriesDone) / double(amounts.entriesTotal))
            : 0;
    parts << QStringLiteral("%1 %").arg(percent);
    parts << (amounts.bytesTotal ? FormatAmountOf(amounts.bytesDone, *amounts.bytesTotal)
                                 : FormatAmount(amounts.bytesDone));
    parts << FormatSpeed(m_byteSpeed);
    if (m_left)
        parts << FormatTimeLeft(std::llround(*m_left));
    return parts.join(kSeparator);
}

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
