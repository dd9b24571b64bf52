#pragma once

#include "event_pump.h"

#include <QElapsedTimer>

namespace brassmoor {

// Runs the Qt event loop at most every interval, however often yield() is called.
// keepPainting() does the same but drops the user's input meanwhile: clicks,
// keys, wheel turns, drags and drops are discarded, never delivered later,
// while paint events and the close request get through. Once
// abandon() has been called (the window is closing), both throw
// CommandAbandoned so that a long command unwinds instead of running on.
class QtEventPump final : public EventPump {
public:
    explicit QtEventPump(int intervalMs = 15);

    void yield() override;
    bool willRun() const override;
    void processNow() override;
    void keepPainting() override;

    void abandon() { m_abandoned = true; }

private:
    QElapsedTimer m_sinceLastRun;
    int m_intervalMs;
    bool m_abandoned = false;
};

} // namespace brassmoor
