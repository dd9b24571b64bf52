/*
 * Limits how often a long command reports to the task bar. LongCommandReport shows nothing until
 * thresholdMs after its start, then at most once per intervalMs and only when the value has
 * changed. It clears the entry on finish or destruction, but only if something was shown.
 * CountingEventPump reports the entry count at each yield before passing the yield on, and
 * DialogTimedUi restarts the wait after a dialog closes.
 */
#include "long_command.h"

namespace brassmoor {

LongCommandReport::LongCommandReport(DesktopIntegration& desktop, const PauseClock& clock,
                                     LongCommandTiming timing)
    : m_desktop(desktop)
    , m_clock(clock)
    , m_timing(timing)
    // Without a desktop to tell, not even the clock is read.
    , m_finished(!desktop.connected()) {
    if (!m_finished)
        m_startMs = m_clock.elapsedMs();
}

LongCommandReport::~LongCommandReport() {
    finish();
}

void LongCommandReport::progress(double fraction) {
    fraction = qBound(0.0, fraction, 1.0);
    if (due(fraction))
        m_desktop.showProgress(fraction);
}

void LongCommandReport::count(qint64 entries) {
    if (due(double(entries)))
        m_desktop.showCount(entries);
}

void LongCommandReport::restart() {
    // This only has effect before the first show, so time spent in a dialog does not count towards
    // the threshold.
    if (!m_finished && !m_lastShownMs)
        m_startMs = m_clock.elapsedMs();
}

void LongCommandReport::finish() {
    if (m_finished)
        return;
    m_finished = true;
    if (m_lastShownMs)
        m_desktop.clear();
}

bool LongCommandReport::due(double value) {
    // What the task bar already shows is not sent again.
    if (m_finished || (m_lastShownMs && value == m_lastValue))
        return false;
    const qint64 now = m_clock.elapsedMs();
    if (now - m_startMs < m_timing.thresholdMs)
        return false;
    if (m_lastShownMs && now - *m_lastShownMs < m_timing.intervalMs)
        return false;
    m_lastShownMs = now;
    m_lastValue = value;
    return true;
}

void CountingEventPump::yield() {
    m_report.count(m_entries());
    m_inner.yield();
}

void DialogTimedUi::dialogClosed() {
    m_report.restart();
}

} // namespace brassmoor
