// The least a Qt Widgets program does to show a window: the floor for the
// program's start-up time.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(536, 489);
    QPushButton button(QStringLiteral("Start Copying"), &window);
    window.show();
    QTimer::singleShot(0, &window, &QWidget::close);
    return QApplication::exec();
}
