/*
 * Throttles Qt event processing for long commands on the GUI thread. yield() and keepPainting()
 * run the event loop only once intervalMs has passed since the last run, then check whether the
 * command must end. keepPainting() also installs a temporary application-wide filter that discards
 * input the allowed callback does not accept. Ending is signalled by exceptions: abandonment is
 * checked before a stop request.
 */
#include "qt_event_pump.h"

#include "platform_error.h"

#include <QCoreApplication>
#include <QEvent>

namespace brassmoor {

namespace {

// Drops the user's input while a command that takes no input lets paint events
// and close requests through.
class InputBlocker final : public QObject {
public:
    explicit InputBlocker(const std::function<bool(const QObject*, const QEvent*)>& allowed)
        : m_allowed(allowed) {}

    // Returning true consumes the event, so blocked input is dropped, not queued. Input the
    // callback accepts, and every other event type, goes through.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (m_allowed && m_allowed(receiver, event))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
        }
    }

private:
    // Refers to the pump's m_allowedInput. The blocker lives only inside one keepPainting call, so
    // the pump's function outlives it.
    const std::function<bool(const QObject*, const QEvent*)>& m_allowed;
};

} // namespace

QtEventPump::QtEventPump(int intervalMs)
    : m_intervalMs(intervalMs) {
    m_sinceLastRun.start();
}

void QtEventPump::yield() {
    if (m_sinceLastRun.elapsed() >= m_intervalMs)
        processNow();
    throwIfEnded();
}

bool QtEventPump::willRun() const {
    // True when the next yield would either process events or throw, e.g. with a 15 ms interval
    // and 20 ms elapsed.
    return m_abandoned || m_stopRequested || m_sinceLastRun.elapsed() >= m_intervalMs;
}

void QtEventPump::throwIfEnded() {
    if (m_abandoned)
        throw CommandAbandoned{};
    if (m_stopRequested) {
        // Cleared before throwing, so the request ends one command only; abandonment is never
        // cleared.
        m_stopRequested = false;
        throw CommandStopped{};
    }
}

void QtEventPump::keepPainting() {
    if (m_sinceLastRun.elapsed() >= m_intervalMs) {
        // Not ExcludeUserInputEvents: Qt counts the window manager's close
        // request as user input and would hold it back until the run ends.
        InputBlocker blocker(m_allowedInput);
        QCoreApplication::instance()->installEventFilter(&blocker);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::instance()->removeEventFilter(&blocker);
        // Restarted after processing, so the interval counts from the end of a run.
        m_sinceLastRun.restart();
    }
    throwIfEnded();
}

void QtEventPump::processNow() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_sinceLastRun.restart();
}

} // namespace brassmoor
