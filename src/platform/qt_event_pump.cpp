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
    bool eventFilter(QObject*, QEvent* event) override {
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
};

} // namespace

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

bool QtEventPump::willRun() const {
    return m_abandoned || m_sinceLastRun.elapsed() >= m_intervalMs;
}

void QtEventPump::keepPainting() {
    if (m_sinceLastRun.elapsed() >= m_intervalMs) {
        // Not ExcludeUserInputEvents: Qt counts the window manager's close
        // request as user input and would hold it back until the run ends.
        InputBlocker blocker;
        QCoreApplication::instance()->installEventFilter(&blocker);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::instance()->removeEventFilter(&blocker);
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
