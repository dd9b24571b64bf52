#include "qt_event_pump.h"

#include "platform_error.h"

#include <QCoreApplication>

namespace brassmoor {

QtEventPump::QtEventPump(int intervalMs)
    : m_intervalMs(intervalMs) {
    m_sinceLastRun.start();
}

void QtEventPump::yield() {
    if (m_sinceLastRun.elapsed() >= m_intervalMs)
        processNow();
    if (m_abandoned)
        throw CommandAbandoned{};
}

void QtEventPump::keepPainting() {
    if (m_sinceLastRun.elapsed() >= m_intervalMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_sinceLastRun.restart();
    }
    if (m_abandoned)
        throw CommandAbandoned{};
}

void QtEventPump::processNow() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_sinceLastRun.restart();
}

} // namespace brassmoor
