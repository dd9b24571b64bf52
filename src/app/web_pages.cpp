#include "web_pages.h"

#include "report/handler_identities.h"
#include "report/trap.h"

#include <QRandomGenerator>
#include <QTime>
#include <memory>

namespace brassmoor {

void ShowHelpPage(UiService& ui, ShellService& shell) {
    Trap trap(ui, handler_identity::PushButton3_Click);
    trap.step(100, [&] { OpenWithShell(shell, kHelpPageAddress); });
}

HomePageDraw SeededHomePageDraw() {
    // Seeded once, from the time of day, when the program starts.
    auto generator = std::make_shared<QRandomGenerator>(
        static_cast<quint32>(QTime::currentTime().msecsSinceStartOfDay()));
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
