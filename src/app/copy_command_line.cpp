/*
 * Runs the program without a window. WantsCopyCommand selects this path when the first argument is
 * "copy". RunCopyCommandLine then parses the remaining arguments and either prints help, prints a
 * usage error, or runs the copy using the duplicate rule and replace setting that the window
 * stored.
 */
#include "copy_command_line.h"

#include "app/settings_store.h"
#include "cli/copy_command.h"
#include "engine/destination.h"
#include "engine/stored_rule.h"
#include "platform/qt_settings_area.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace brassmoor {

bool WantsCopyCommand(int argc, char** argv) {
    return argc >= 2 && std::strcmp(argv[1], "copy") == 0;
}

int RunCopyCommandLine(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Brassmoor"));

    // mid(2) drops the program name and "copy", so for "brassmoor copy a b" the parser sees only
    // "a" and "b".
    const auto parsed = ParseCopyArguments(QCoreApplication::arguments().mid(2));
    if (std::holds_alternative<HelpWanted>(parsed)) {
        std::fputs(kCopyUsage, stdout);
        return kCopySucceeded;
    }
    if (const UsageError* error = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "brassmoor: %s\nTry 'brassmoor copy --help' for more.\n",
                     error->text.toLocal8Bit().constData());
        return kCopyNotStarted;
    }
    // Read only: a choice given on the command line is not remembered.
    QtSettingsArea area;
    SettingsStore store(area);
    StoredCopyChoices stored;
    // A missing option is read as "1". A stored value that RuleToRestore cannot map falls back to
    // RenameFromPath instead of failing.
    stored.rule = RuleToRestore(store.Get(kOptionKey, QStringLiteral("1")))
                      .value_or(DuplicateRule::RenameFromPath);
    stored.replaceForbidden = store.replaceForbidden();
    return RunCopyCommand(std::get<CopyArguments>(parsed), stored, stdout, stderr);
}

} // namespace brassmoor
