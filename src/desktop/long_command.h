#pragma once

#include "desktop/desktop_integration.h"
#include "platform/event_pump.h"
#include "platform/pause_clock.h"
#include "platform/ui_service.h"

#include <QtGlobal>
#include <optional>

namespace brassmoor {

struct LongCommandTiming {
    qint64 thresholdMs = 2000; // a command shorter than this tells the desktop nothing
    qint64 intervalMs = 250;   // at most this often after that
};

// Tells the desktop about one command once it has run for longer than the
// threshold: progress or a count, throttled, and one clear when it ends (at
// finish() or when the report goes away). A call costs a clock reading at most.
class LongCommandReport {
public:
    LongCommandReport(DesktopIntegration& desktop, const PauseClock& clock,
                      LongCommandTiming timing = {});
    ~LongCommandReport();
    LongCommandReport(const LongCommandReport&) = delete;
    LongCommandReport& operator=(const LongCommandReport&) = delete;

    void progress(double fraction);
    void count(qint64 entries);
    // The time so far was the user's (a dialog), not the command's: counts
    // only while nothing has been shown yet.
    void restart();
    // Clears what was shown; nothing is shown after it.
    void finish();

private:
    bool due(double value);

    DesktopIntegration& m_desktop;
    const PauseClock& m_clock;
    LongCommandTiming m_timing;
    qint64 m_startMs = 0;
    std::optional<qint64> m_lastShownMs;
    double m_lastValue = 0;
    bool m_finished = false;
};

// The command's own pump, with a count for the report at every yield.
class CountingEventPump final : public EventPump {
public:
    CountingEventPump(EventPump& inner, LongCommandReport& report, std::function<qint64()> entries)
        : m_inner(inner)
        , m_report(report)
        , m_entries(std::move(entries)) {}
    void yield() override;
    bool willRun() const override { return m_inner.willRun(); }
    void processNow() override { m_inner.processNow(); }
    void keepPainting() override { m_inner.keepPainting(); }

private:
    EventPump& m_inner;
    LongCommandReport& m_report;
    std::function<qint64()> m_entries;
};

// The command's own dialogs; the time the user spends in one is not the
// command's.
class DialogTimedUi final : public ForwardingUiService {
public:
    DialogTimedUi(UiService& inner, LongCommandReport& report)
        : ForwardingUiService(inner)
        , m_report(report) {}

private:
    void dialogClosed() override;

    LongCommandReport& m_report;
};

} // namespace brassmoor
