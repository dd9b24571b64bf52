#pragma once

#include "engine/duplicate_rule.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace brassmoor {

// The usage of `brassmoor copy`, as --help prints it.
extern const char* const kCopyUsage;

// One source of entries, in the order the command line gives them.
struct CopyInput {
    enum class Kind { Path, ListFile };
    Kind kind = Kind::Path;
    QString text; // "-" for a list read from standard input
};

struct CopyArguments {
    QString destination;
    std::optional<DuplicateRule> rule; // none: the stored one
    bool skipSameContent = false;
    bool dryRun = false;
    bool quiet = false;
    QString reportPath; // empty: no report file
    QList<CopyInput> inputs;
};

struct HelpWanted {};
struct UsageError {
    QString text; // what is wrong, for "brassmoor: TEXT"
};

// The arguments after `copy`. "--name=value" and "--name value" are both
// understood; "--" ends the options.
std::variant<CopyArguments, HelpWanted, UsageError>
ParseCopyArguments(const QStringList& arguments);

} // namespace brassmoor
