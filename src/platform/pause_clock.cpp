#include "pause_clock.h"

#include <QEventLoop>
#include <QTimer>

namespace brassmoor {

void SteadyPauseClock::letEventsRun(int maxMs) {
    // Sleeps in the event loop instead of spinning on it.
    QEventLoop loop;
    QTimer::singleShot(maxMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void PauseSeconds(int seconds, PauseClock& clock) {
    const qint64 start = clock.elapsedMs();
    const qint64 wait = qint64{seconds} * 1000;
    for (qint64 passed = 0; passed < wait; passed = clock.elapsedMs() - start)
        clock.letEventsRun(static_cast<int>(qMin<qint64>(wait - passed, 50)));
}

} // namespace brassmoor
