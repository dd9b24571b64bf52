/*
 * Records desktop calls and stands in for time in tests. RecordingDesktop turns each call into one
 * text line in events, so a test can compare the whole sequence at once. It also keeps the open
 * callback it was handed. SteppingClock returns a time the test assigns. Each read advances that
 * time by perReading, and each wait advances it by the full wait.
 */
#pragma once

#include "desktop/desktop_integration.h"
#include "platform/pause_clock.h"

#include <QStringList>
#include <functional>

namespace brassmoor::test {

// Records what the desktop is told, one line per call.
class RecordingDesktop final : public DesktopIntegration {
public:
    bool connected() const override { return isConnected; }
    void showProgress(double fraction) override {
        // Two decimals are fixed, so 0.1 is recorded as "progress 0.10" and 1 as "progress 1.00".
        events << QStringLiteral("progress %1").arg(fraction, 0, 'f', 2);
    }
    void showCount(qint64 count) override { events << QStringLiteral("count %1").arg(count); }
    void clear() override { events << QStringLiteral("clear"); }
    void notifyFinished(const FinishedCopy& copy, std::function<void()> open) override {
        events << QStringLiteral("notify %1 %2 %3")
                      .arg(copy.copied)
                      .arg(copy.skipped)
                      .arg(copy.failed);
        // Kept so a test can invoke the callback after the notification. onNotify then runs once
        // the line is already recorded.
        openDestination = std::move(open);
        if (onNotify)
            onNotify();
    }

    bool isConnected = true;
    QStringList events;
    std::function<void()> openDestination;
    std::function<void()> onNotify;
};

// Time the test sets, or that moves by a fixed step at every reading.
class SteppingClock final : public PauseClock {
public:
    qint64 elapsedMs() const override {
        // Both fields are mutable because elapsedMs is const. The first read returns perReading,
        // not the starting now: with perReading 5000 the reads give 5000, then 10000.
        ++readings;
        return now += perReading;
    }
    // A wait always uses up all of maxMs, whatever the report does with it.
    void letEventsRun(int maxMs) override { now += maxMs; }

    mutable qint64 now = 0;
    mutable int readings = 0;
    qint64 perReading = 0;
};

} // namespace brassmoor::test
