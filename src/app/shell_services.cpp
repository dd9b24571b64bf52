/*
 * Helpers for the desktop and the shell: the default destination folder, opening the help page
 * inside a Trap, centring a window on its screen, and the random draw that sometimes launches the
 * home page.
 */
#include "shell_services.h"

#include "platform/file_attributes.h"
#include "platform/native_path.h"
#include "report/handler_identities.h"
#include "report/trap.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QStandardPaths>
#include <QTime>
#include <QWidget>
#include <memory>

namespace brassmoor {

QString DesktopFolderFrom(const QString& desktopLocation, const QString& homeLocation) {
    QString folder = desktopLocation;
    // For example, an empty desktop location and the home /home/u give /home/u followed by one
    // native separator.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = homeLocation;
    if (!folder.endsWith(kNativeSeparator))
        folder += kNativeSeparator;
    return folder;
}

QString GetDesktopFolder() {
    return DesktopFolderFrom(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                             QDir::homePath());
}

void ShowHelpPage(UiService& ui, ShellService& shell) {
    Trap trap(ui, handler_identity::PushButton3_Click);
    trap.step(100, [&] { OpenWithShell(shell, kHelpPageAddress); });
}

QPoint CenteredTopLeft(const QRect& screen, const QSize& window) {
    // Uses integer halves: a 1920x1080 screen at 0,0 and an 800x600 window give 560,240. A window
    // bigger than the screen gets a top-left before the screen's origin.
    return {screen.x() + (screen.width() - window.width()) / 2,
            screen.y() + (screen.height() - window.height()) / 2};
}

void CenterOnScreen(QWidget& window) {
    QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame size includes the window decorations, so the whole frame is centred.
    window.move(CenteredTopLeft(screen->geometry(), window.frameGeometry().size()));
}

HomePageDraw SeededHomePageDraw() {
    // Seeded once, from the time of day, when the program starts.
    auto generator = std::make_shared<QRandomGenerator>(
        static_cast<quint32>(QTime::currentTime().msecsSinceStartOfDay()));
    // bounded(100) yields 0..99, so each draw falls in 1..100.
    return [generator] { return static_cast<int>(generator->bounded(100)) + 1; };
}

QString HomePageCommandLine() {
    return QStringLiteral("explorer \"") + kHomePageAddress + u'"';
}

void MaybeOpenHomePage(const HomePageDraw& draw, ShellService& shell) {
    if (draw() == 7)
        shell.launch(HomePageCommandLine()); // a browser that cannot start is not reported
}

} // namespace brassmoor
