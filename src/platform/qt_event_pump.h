#pragma once

#include "event_pump.h"

#include <QElapsedTimer>
#include <functional>

class QEvent;
class QObject;

namespace brassmoor {

// Runs the Qt event loop at most every interval, however often yield() is called.
// keepPainting() does the same but drops the user's input meanwhile: clicks,
// keys, wheel turns, drags and drops are discarded, never delivered later,
// while paint events and the close request get through. Once
// abandon() has been called (the window is closing), both throw
// CommandAbandoned so that a long command unwinds instead of running on.
// After requestStop() the next of them throws CommandStopped, once.
class QtEventPump final : public EventPump {
public:
    explicit QtEventPump(int intervalMs = 15);

    void yield() override;
    bool willRun() const override;
    void processNow() override;
    void keepPainting() override;

    void abandon() { m_abandoned = true; }

    // The user asked to stop the command that runs; one yield or keepPainting
    // throws CommandStopped. clearStop() forgets a request no command took.
    void requestStop() { m_stopRequested = true; }
    void clearStop() { m_stopRequested = false; }

    // The input keepPainting() lets through after all (the Stop button, Esc).
    void setAllowedInput(std::function<bool(const QObject*, const QEvent*)> allowed) {
        m_allowedInput = std::move(allowed);
    }

private:
    void throwIfEnded();

    QElapsedTimer m_sinceLastRun;
    int m_intervalMs;
    bool m_abandoned = false;
    bool m_stopRequested = false;
    std::function<bool(const QObject*, const QEvent*)> m_allowedInput;
};

} // namespace brassmoor
