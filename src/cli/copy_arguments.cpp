#include "copy_arguments.h"

#include <utility>

namespace brassmoor {

const char* const kCopyUsage =
    "Usage: brassmoor copy --to DIR [OPTION]... [PATH]...\n"
    "Copies files into the one folder DIR, naming duplicates as the window does.\n"
    "\n"
    "A PATH that is a folder adds every file below it (names starting with \"~\"\n"
    "and hidden folders left out); a PATH of \"-\" reads a list of paths from\n"
    "standard input. Entries are copied in the order given; hidden files are\n"
    "skipped, as in the window.\n"
    "\n"
    "  -t, --to DIR             the destination folder (must exist)\n"
    "  -l, --list FILE          add the paths listed in FILE, one per line\n"
    "  -r, --rule RULE          for a name that is taken: path (rename from the\n"
    "                           destination's folders), counter (a number before\n"
    "                           the extension) or overwrite; by default the rule\n"
    "                           chosen in the window\n"
    "      --skip-same-content  skip a file whose bytes are already in DIR\n"
    "  -n, --dry-run            print what would happen, as CSV, and copy nothing\n"
    "      --report FILE.csv    write the report of the run to FILE.csv\n"
    "  -q, --quiet              show no progress\n"
    "  -h, --help               show this help and exit\n"
    "\n"
    "Exit status: 0 when every entry was copied or skipped, 1 when some failed,\n"
    "2 for a usage error, an empty list or a missing destination, 130 when\n"
    "stopped by Ctrl-C.\n";

namespace {

struct OptionSpec {
    QLatin1StringView longName;
    QLatin1StringView shortName;
    bool takesValue;
};

const OptionSpec kOptions[] = {
    {QLatin1StringView("--to"), QLatin1StringView("-t"), true},
    {QLatin1StringView("--list"), QLatin1StringView("-l"), true},
    {QLatin1StringView("--rule"), QLatin1StringView("-r"), true},
    {QLatin1StringView("--skip-same-content"), {}, false},
    {QLatin1StringView("--dry-run"), QLatin1StringView("-n"), false},
    {QLatin1StringView("--report"), {}, true},
    {QLatin1StringView("--quiet"), QLatin1StringView("-q"), false},
    {QLatin1StringView("--help"), QLatin1StringView("-h"), false},
};

std::optional<DuplicateRule> ruleNamed(const QString& name) {
    if (name == u"path")
        return DuplicateRule::RenameFromPath;
    if (name == u"counter")
        return DuplicateRule::CounterAtEnd;
    if (name == u"overwrite")
        return DuplicateRule::Overwrite;
    return std::nullopt;
}

} // namespace

// Written by hand rather than with QCommandLineParser, which keeps each
// option's values apart from the paths: the order of --list files and paths
// between each other is the order of the entries.
std::variant<CopyArguments, HelpWanted, UsageError>
ParseCopyArguments(const QStringList& arguments) {
    CopyArguments parsed;
    bool optionsEnded = false;
    bool destinationGiven = false;
    bool standardInputRead = false;
    // Standard input holds one list; a second "-" would silently read nothing.
    const auto readsStandardInput = [&](const QString& text) {
        if (text != u"-")
            return false;
        return std::exchange(standardInputRead, true);
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            if (readsStandardInput(argument))
                return UsageError{QStringLiteral("- (standard input) is given twice")};
            parsed.inputs.append({CopyInput::Kind::Path, argument});
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        const qsizetype equals = argument.startsWith(u"--") ? argument.indexOf(u'=') : -1;
        const QString name = equals < 0 ? argument : argument.left(equals);
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& option : kOptions) {
            if (name == option.longName ||
                (!option.shortName.isEmpty() && name == option.shortName))
                spec = &option;
        }
        if (!spec)
            return UsageError{QStringLiteral("unknown option ") + name};
        QString value;
        if (spec->takesValue) {
            if (equals >= 0)
                value = argument.mid(equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                return UsageError{spec->longName + QStringLiteral(" needs a value")};
        } else if (equals >= 0) {
            return UsageError{spec->longName + QStringLiteral(" takes no value")};
        }
        const QByteArrayView option(spec->longName.data(), spec->longName.size());
        if (option == "--help")
            return HelpWanted{};
        if (option == "--to") {
            if (std::exchange(destinationGiven, true))
                return UsageError{QStringLiteral("--to is given twice")};
            parsed.destination = value;
        } else if (option == "--list") {
            if (readsStandardInput(value))
                return UsageError{QStringLiteral("- (standard input) is given twice")};
            parsed.inputs.append({CopyInput::Kind::ListFile, value});
        } else if (option == "--rule") {
            parsed.rule = ruleNamed(value);
            if (!parsed.rule)
                return UsageError{QStringLiteral("unknown rule ") + value +
                                  QStringLiteral(" (path, counter or overwrite)")};
        } else if (option == "--skip-same-content") {
            parsed.skipSameContent = true;
        } else if (option == "--dry-run") {
            parsed.dryRun = true;
        } else if (option == "--report") {
            if (value.isEmpty())
                return UsageError{QStringLiteral("--report needs a file name")};
            parsed.reportPath = value;
        } else if (option == "--quiet") {
            parsed.quiet = true;
        }
    }
    // A missing --to is met by the run's own check, with the window's message.
    if (parsed.dryRun && !parsed.reportPath.isEmpty())
        return UsageError{QStringLiteral("--report and --dry-run do not go together")};
    return parsed;
}

} // namespace brassmoor
