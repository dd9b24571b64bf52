#pragma once

#include "platform/shell_service.h"
#include "platform/ui_service.h"

#include <QString>
#include <functional>

namespace brassmoor {

inline const QString kHomePageAddress = QStringLiteral("http://www.velmora.example/");
inline const QString kHelpPageAddress =
    QStringLiteral("http://www.velmora.example/brassmoor/help/");

// The "Help" button: opens the online help page; a failure before the shell is
// reached is reported in the error report box.
void ShowHelpPage(UiService& ui, ShellService& shell);

// One draw of 1..100 per call; 7 opens the maker's home page.
using HomePageDraw = std::function<int()>;
HomePageDraw SeededHomePageDraw();
QString HomePageCommandLine();
void MaybeOpenHomePage(const HomePageDraw& draw, ShellService& shell);

} // namespace brassmoor
