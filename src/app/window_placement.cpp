/*
 * Moves a widget so that its frame sits centred on its own screen, or on the primary screen when
 * it has none.
 */
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace brassmoor {

QPoint CenteredTopLeft(const QRect& screen, const QSize& window) {
    // Worked example: a screen at x 0 that is 1920 wide and a window 800 wide give x = 0 + 1120 /
    // 2 = 560.
    return {screen.x() + (screen.width() - window.width()) / 2,
            screen.y() + (screen.height() - window.height()) / 2};
}

void CenterOnScreen(QWidget& window) {
    QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window.move(CenteredTopLeft(screen->geometry(), window.frameGeometry().size()));
}

} // namespace brassmoor
