/*
 * Turns the arguments after `copy` into one of three outcomes: CopyArguments, HelpWanted or
 * UsageError. ParseCopyArguments walks the arguments once and looks each option up by its long or
 * short name in kOptions through optionNamed. It takes the option's value from after "=" or from
 * the next argument, then acts on it by its Option. Anything that is not an option becomes a path
 * input, kept in its place among the --list inputs. ruleNamed maps the --rule word to a
 * DuplicateRule. The first problem found ends the parse.
 */
#include "copy_arguments.h"

#include <utility>

namespace brassmoor {

// The exit statuses listed here are kCopySucceeded, kCopySomeFailed and kCopyNotStarted, and 130
// is 128 plus the interrupt signal's number, as stoppedStatus computes it.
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

// Each value has its own arm in the switch of ParseCopyArguments, and it can only be reached if
// kOptions lists it.
enum class Option { To, List, Rule, SkipSameContent, DryRun, Report, Quiet, Help };

// One option the command knows, by both its names.
struct KnownOption {
    Option option;
    QLatin1StringView longName;
    // Left empty for an option with no short form; optionNamed checks for this before comparing.
    QLatin1StringView shortName;
    // When true, the value comes after "=" or from the next argument; when false, a "--name=value"
    // form is a usage error.
    bool takesValue;
};

// Short names only ever match whole arguments, so "-tDIR", "-t=DIR" and a bundle such as "-nq" are
// all reported as unknown options.
const KnownOption kOptions[] = {
    {Option::To, QLatin1StringView("--to"), QLatin1StringView("-t"), true},
    {Option::List, QLatin1StringView("--list"), QLatin1StringView("-l"), true},
    {Option::Rule, QLatin1StringView("--rule"), QLatin1StringView("-r"), true},
    {Option::SkipSameContent, QLatin1StringView("--skip-same-content"), {}, false},
    {Option::DryRun, QLatin1StringView("--dry-run"), QLatin1StringView("-n"), false},
    {Option::Report, QLatin1StringView("--report"), {}, true},
    {Option::Quiet, QLatin1StringView("--quiet"), QLatin1StringView("-q"), false},
    {Option::Help, QLatin1StringView("--help"), QLatin1StringView("-h"), false},
};

const KnownOption* optionNamed(const QString& name) {
    for (const KnownOption& known : kOptions) {
        if (name == known.longName || (!known.shortName.isEmpty() && name == known.shortName))
            return &known;
    }
    return nullptr;
}

// The match is exact and case-sensitive, so "Path" or an empty value gives nullopt, which the
// caller reports as an unknown rule.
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
    // Set by "--"; from then on every argument, even one such as "-n", is taken as a path.
    bool optionsEnded = false;
    // Lets a second --to be refused rather than silently replace the first one.
    bool destinationGiven = false;
    bool standardInputRead = false;
    // Standard input holds one list; a second "-" would silently read nothing.
    const auto readsStandardInput = [&](const QString& text) {
        if (text != u"-")
            return false;
        // std::exchange returns the old flag: false for the first "-" and true for any later one,
        // which the callers turn into an error.
        return std::exchange(standardInputRead, true);
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" is kept as a Path input rather than read as an option; the copy command reads
        // a Path of "-" as a list from standard input.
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
        // Only long options split at "=": for "--to=/x", indexOf gives 4, so the name is "--to"
        // and the value is mid(5) = "/x". A short "-t=/x" is not split.
        const qsizetype equals = argument.startsWith(u"--") ? argument.indexOf(u'=') : -1;
        const QString name = equals < 0 ? argument : argument.left(equals);
        const KnownOption* known = optionNamed(name);
        if (!known)
            return UsageError{QStringLiteral("unknown option ") + name};
        QString value;
        // A value taken from the next argument is used even if it starts with "-", so "--to -n"
        // sets the destination to "-n" and does not turn on a dry run.
        if (known->takesValue) {
            if (equals >= 0)
                value = argument.mid(equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                return UsageError{known->longName + QStringLiteral(" needs a value")};
        } else if (equals >= 0) {
            return UsageError{known->longName + QStringLiteral(" takes no value")};
        }
        switch (known->option) {
        case Option::Help:
            // Help is returned only when the parse reaches it: an error earlier on the line is
            // returned first, and later arguments are never looked at.
            return HelpWanted{};
        case Option::To:
            if (std::exchange(destinationGiven, true))
                return UsageError{QStringLiteral("--to is given twice")};
            parsed.destination = value;
            break;
        case Option::List:
            // A "--list -" uses the same single standard input as a bare "-", so the two together
            // are refused.
            if (readsStandardInput(value))
                return UsageError{QStringLiteral("- (standard input) is given twice")};
            parsed.inputs.append({CopyInput::Kind::ListFile, value});
            break;
        case Option::Rule:
            // A later --rule replaces an earlier one; unlike --to, it may be repeated.
            parsed.rule = ruleNamed(value);
            if (!parsed.rule)
                return UsageError{QStringLiteral("unknown rule ") + value +
                                  QStringLiteral(" (path, counter or overwrite)")};
            break;
        case Option::SkipSameContent:
            parsed.skipSameContent = true;
            break;
        case Option::DryRun:
            parsed.dryRun = true;
            break;
        case Option::Report:
            // An empty reportPath means that no report is written, so an empty value is refused
            // here rather than silently turning the report off.
            if (value.isEmpty())
                return UsageError{QStringLiteral("--report needs a file name")};
            parsed.reportPath = value;
            break;
        case Option::Quiet:
            parsed.quiet = true;
            break;
        }
    }
    // A missing --to is met by the run's own check, with the window's message.
    if (parsed.dryRun && !parsed.reportPath.isEmpty())
        return UsageError{QStringLiteral("--report and --dry-run do not go together")};
    // The inputs may still be empty here; the copy run's own checks report that case.
    return parsed;
}

} // namespace brassmoor
