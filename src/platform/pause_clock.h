#pragma once

#include <QElapsedTimer>

namespace brassmoor {

// Elapsed time that cannot go backwards, and a way to let events run while
// waiting on it. Tests put a clock of their own in its place.
class PauseClock {
public:
    virtual ~PauseClock() = default;
    virtual qint64 elapsedMs() const = 0;
    // Lets the event loop run for at most maxMs milliseconds.
    virtual void letEventsRun(int maxMs) = 0;
};

class SteadyPauseClock final : public PauseClock {
public:
    SteadyPauseClock() { m_timer.start(); }
    qint64 elapsedMs() const override { return m_timer.elapsed(); }
    void letEventsRun(int maxMs) override;

private:
    QElapsedTimer m_timer;
};

// Waits the given number of seconds of elapsed time, letting events through.
void PauseSeconds(int seconds, PauseClock& clock);

} // namespace brassmoor
