/*
 * Turns a shell target, bare or wrapped in double quotes, into a URL for the desktop's default
 * handler, and starts any other command line as a detached process.
 */
#include "qt_shell_service.h"

#include <QDesktopServices>
#include <QProcess>

namespace brassmoor {

namespace {

QString withoutQuotes(const QString& target) {
    // Both ends must be quotes and at least two characters long, so a lone quote is returned
    // unchanged.
    if (target.size() >= 2 && target.startsWith(u'"') && target.endsWith(u'"'))
        return target.mid(1, target.size() - 2);
    return target;
}

} // namespace

QUrl ShellTargetUrl(const QString& target) {
    const QString bare = withoutQuotes(target);
    const QUrl url(bare, QUrl::StrictMode);
    // A single letter before the colon would be a drive, never a scheme.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(bare);
}

void QtShellService::open(const QString& target) {
    QDesktopServices::openUrl(ShellTargetUrl(target));
}

bool QtShellService::launch(const QString& commandLine) {
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    // Only exactly one argument takes this route; explorer with none or several is started as a
    // program.
    if (program.compare(u"explorer", Qt::CaseInsensitive) == 0 && arguments.size() == 1)
        return QDesktopServices::openUrl(ShellTargetUrl(arguments.front()));
    return QProcess::startDetached(program, arguments);
}

} // namespace brassmoor
