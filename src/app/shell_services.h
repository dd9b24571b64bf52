#pragma once

#include "platform/file_attributes.h"
#include "platform/shell_service.h"
#include "platform/ui_service.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class QWidget;

namespace brassmoor {

inline const QString kHomePageAddress = QStringLiteral("http://www.velmora.example/");
inline const QString kHelpPageAddress =
    QStringLiteral("http://www.velmora.example/brassmoor/help/");

// The desktop folder with one trailing separator. The desktop is used when it
// exists, the home folder otherwise, so the default destination is a real folder.
QString GetDesktopFolder();
QString DesktopFolderFrom(const QString& desktopLocation, const QString& homeLocation);

// The "Help" button: opens the online help page; a failure before the shell is
// reached is reported in the error report box.
void ShowHelpPage(UiService& ui, ShellService& shell);

// Top-left that centres a window of the given frame size on the screen area.
QPoint CenteredTopLeft(const QRect& screen, const QSize& window);
void CenterOnScreen(QWidget& window);

// One draw of 1..100 per call; 7 opens the maker's home page.
using HomePageDraw = std::function<int()>;
HomePageDraw SeededHomePageDraw();
QString HomePageCommandLine();
void MaybeOpenHomePage(const HomePageDraw& draw, ShellService& shell);

} // namespace brassmoor
