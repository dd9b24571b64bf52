// Brassmoor: gathers files from many folders into one folder.
#include "form1.h"
#include "handler_guard.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <csignal>

int main(int argc, char** argv) {
    // Under a file-size limit a big copy must fail and be reported, not end the
    // program: the copier then sees EFBIG like any other failed write.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Brassmoor"));
    QApplication::setDesktopFileName(QStringLiteral("brassmoor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brassmoor/brassmoor.png")));

    // Start-up probe for tests and benchmarks: the window closes as soon as the
    // event loop runs, and the home page is never drawn for.
    const bool probe = qEnvironmentVariableIsSet("BRASSMOOR_QUIT_WHEN_SHOWN");
    brassmoor::Form1Services services;
    if (probe)
        services.homePageDraw = [] { return 0; };

    brassmoor::Form1 form(std::move(services));
    brassmoor::RunGuarded(form.ui(), [&form] { form.Form_Load(); });
    form.show();
    if (probe)
        QTimer::singleShot(0, &form, &QWidget::close);
    return QApplication::exec();
}
