#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace brassmoor {

// Top-left that centres a window of the given frame size on the screen area.
QPoint CenteredTopLeft(const QRect& screen, const QSize& window);
void CenterOnScreen(QWidget& window);

} // namespace brassmoor
