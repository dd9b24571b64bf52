/*
 * Checks how QtEventPump lets queued Qt events through. During keepPainting, a posted mouse click
 * is dropped but a close request still reaches the widget, while processNow delivers the same
 * click as usual. Once the pump is abandoned, yield and keepPainting both throw CommandAbandoned
 * instead of processing events.
 */
#include "platform/platform_error.h"
#include "platform/qt_event_pump.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// Posts a press and then a release at (5, 5), inside the 40 by 20 button, so that they make a
// click once the queue is processed. Until then both wait in the event queue.
void postClick(QWidget& widget) {
    const QPointF at(5, 5);
    QCoreApplication::postEvent(&widget,
                                new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton,
                                                Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&widget,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::LeftButton,
                                                Qt::NoButton, Qt::NoModifier));
}

class ClosableButton final : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Counts how many close events reach the button.
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closeRequests;
        QPushButton::closeEvent(event);
    }
};

TEST(QtEventPump, KeepPaintingDropsInputButLetsACloseRequestThrough) {
    ClosableButton button("x");
    button.resize(40, 20);
    button.show();
    QSignalSpy clicks(&button, &QPushButton::clicked);
    QtEventPump pump(0);

    postClick(button);
    QCoreApplication::postEvent(&button, new QCloseEvent);
    // Both the click and the close request are still queued here, so this single call settles
    // which of them gets through.
    pump.keepPainting();
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(button.closeRequests, 1);

    // Outside a run the same input is taken as usual.
    postClick(button);
    pump.processNow();
    EXPECT_EQ(clicks.count(), 1);
}

// Before abandon both calls return normally, which shows the throws come from the abandoned state
// alone.
TEST(QtEventPump, EveryWayOfLettingEventsThroughUnwindsOnceAbandoned) {
    QtEventPump pump(0);
    EXPECT_NO_THROW(pump.yield());
    EXPECT_NO_THROW(pump.keepPainting());
    pump.abandon();
    EXPECT_THROW(pump.yield(), CommandAbandoned);
    EXPECT_THROW(pump.keepPainting(), CommandAbandoned);
}

} // namespace
} // namespace brassmoor
