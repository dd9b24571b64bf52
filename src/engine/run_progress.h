#pragma once

#include <QString>
#include <QtGlobal>
#include <deque>
#include <optional>

namespace brassmoor {

// What a copy run has done so far.
struct RunAmounts {
    qint64 entriesDone = 0; // entries finished (copied, skipped or failed)
    qint64 entriesTotal = 0;
    qint64 bytesDone = 0; // bytes of the finished entries plus the part of the one in hand
    std::optional<qint64> bytesTotal; // sum of the sources' sizes, unknown until surveyed
};

// Decides the progress bar's text of one run, such as
// "37 % · 1.2 of 3.4 GB · 48 MB/s · about 1 min left". Feed it often (per
// entry, per chunk); it answers with a new text at most about once a second,
// and nothing during the first ~2 seconds of the run. Times are milliseconds
// of one steady clock.
class RunProgressText {
public:
    static constexpr qint64 kFirstTextMs = 2000;
    static constexpr qint64 kTextIntervalMs = 1000;

    explicit RunProgressText(qint64 startMs);
    // The text to show now, or nullopt when the shown one should stay.
    std::optional<QString> update(qint64 nowMs, const RunAmounts& amounts);
    // The time left, in seconds, behind the last text decided, or nullopt
    // when that text had none.
    std::optional<double> secondsLeft() const { return m_left; }

private:
    struct Point {
        qint64 ms = 0;
        qint64 entries = 0;
        qint64 bytes = 0;
    };

    void record(qint64 nowMs, const RunAmounts& amounts);
    void dropOldPoints(qint64 nowMs);
    void smoothSpeeds(qint64 nowMs, const RunAmounts& amounts);
    void estimateLeft(qint64 nowMs, const RunAmounts& amounts);
    double bytesShare(qint64 entriesTotal, qint64 bytesTotal) const;
    QString text(const RunAmounts& amounts) const;

    qint64 m_startMs;
    std::optional<qint64> m_lastTextMs;
    QString m_shown;

    // Points at least kSampleMs apart: the window's, and one at or before its start.
    std::deque<Point> m_points;

    // Sums of the least-squares fit time ≈ a·entries + b·bytes over the steps
    // between points (f: entries, b: bytes, t: seconds), fading with age.
    double m_ff = 0;
    double m_fb = 0;
    double m_bb = 0;
    double m_ft = 0;
    double m_bt = 0;

    // Smoothed speeds over the window, per second; none before the first text.
    std::optional<double> m_entrySpeed;
    double m_byteSpeed = 0;
    qint64 m_smoothedMs = 0;

    std::optional<double> m_left; // seconds, as of m_leftMs
    qint64 m_leftMs = 0;
};

// Pieces, also used for the "Writing to the disk…" text elsewhere.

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
