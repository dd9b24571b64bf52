// Brassmoor: gathers files from many folders into one folder.
#include "copy_command_line.h"
#include "desktop/dbus_desktop_integration.h"
#include "form1.h"
#include "handler_guard.h"

#include <QApplication>
#include <QDBusConnection>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// --help and --version answer before the QApplication exists, so they work
// without a display. Anything else is left to Qt and the program as before.
std::optional<int> answerInformationOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs("Usage: brassmoor [QT OPTION]...\n"
                       "  or:  brassmoor copy --to DIR [OPTION]... [PATH]...\n"
                       "Gathers files from many folders into one folder: in its window, or\n"
                       "with `copy` from the command line, without a display (see\n"
                       "'brassmoor copy --help').\n"
                       "\n"
                       "  -h, --help     show this help and exit\n"
                       "      --version  show the version and exit\n"
                       "\n"
                       "Qt's own options, such as -platform and -style, are accepted too.\n",
                       stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("Brassmoor " BRASSMOOR_VERSION "\n", stdout);
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    // Under a file-size limit a big copy must fail and be reported, not end the
    // program: the copier then sees EFBIG like any other failed write.
    std::signal(SIGXFSZ, SIG_IGN);
    if (brassmoor::WantsCopyCommand(argc, argv))
        return brassmoor::RunCopyCommandLine(argc, argv);
    if (std::optional<int> status = answerInformationOption(argc, argv))
        return *status;
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Brassmoor"));
    QApplication::setApplicationVersion(QStringLiteral(BRASSMOOR_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("brassmoor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brassmoor/brassmoor.png")));
    // Qt's own dialogs and buttons speak the user's language where Qt has it;
    // the program's texts are English only.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    // Start-up probe for tests and benchmarks: the window closes as soon as the
    // event loop runs, and the home page is never drawn for.
    const bool probe = qEnvironmentVariableIsSet("BRASSMOOR_QUIT_WHEN_SHOWN");
    brassmoor::Form1Services services;
    if (probe)
        services.homePageDraw = [] { return 0; };
    // Without a session bus this stays silent and does nothing.
    brassmoor::DBusDesktopIntegration desktop(QDBusConnection::sessionBus());
    services.desktop = &desktop;

    brassmoor::Form1 form(std::move(services));
    brassmoor::RunGuarded(form.ui(), [&form] { form.Form_Load(); });
    form.show();
    if (probe)
        QTimer::singleShot(0, &form, &QWidget::close);
    return QApplication::exec();
}
