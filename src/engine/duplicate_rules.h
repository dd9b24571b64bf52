#pragma once

#include "engine/duplicate_rule.h"
#include "platform/destination_naming.h"
#include "platform/directory_search.h"
#include "platform/native_path.h"
#include "report/step_runner.h"

#include <QString>
#include <functional>
#include <optional>

namespace brassmoor {

// The run-wide collision counter: one number for the whole run, shared by every
// file name, starting at 1. Its text form is plain decimal.
using CollisionCounter = quint64;

// The part of the path after its last separator; the whole text when there is
// none; the empty text when the path ends in a separator.
QString FileNameOfPath(const QString& path, QChar separator = kNativeSeparator);

// True when an ordinary file (not hidden, not a folder, not a special file)
// exists at exactly this path. Links are followed.
bool FileFound(const QString& path);
// The same test, also giving the file as it found it (none where the test
// could not tell), so that a copy made ahead can be checked against it.
bool FileFoundWithVersion(const QString& path, std::optional<FileVersion>& found);

// Names as a Linux file system takes them: any character but "/", 255 bytes.
const DestinationNaming& LinuxNaming();

// Every name below is made fit for the destination by `naming`: what it
// forbids replaced, what is too long shortened (keeping the extension, and
// under rule 2 the counter).

// The destination folder path immediately followed by the source's file name.
QString PlainTarget(const QString& destinationFolderPath, const QString& sourcePath,
                    QChar separator = kNativeSeparator,
                    const DestinationNaming& naming = LinuxNaming());

// Rule 1: the destination's folder names (after the drive, or after the empty
// text before a leading separator) each followed by "_", then the file name,
// all inside the destination folder.
QString PathBasedTarget(const QString& destinationFolderPath, const QString& plainTarget,
                        QChar separator = kNativeSeparator,
                        const DestinationNaming& naming = LinuxNaming());

// Rule 2: the counter's text in front of the last "." of the file name, or at
// the end of a file name without a dot. Dots in folder names are never touched.
QString CounterTarget(const QString& plainTarget, CollisionCounter counter,
                      QChar separator = kNativeSeparator,
                      const DestinationNaming& naming = LinuxNaming());

using FoundTest = std::function<bool(const QString&)>;
using RuleInForce = std::function<DuplicateRule()>;

// How the copy of one entry is to be placed once its target is decided.
struct TargetPlacement {
    // Where a rule's name that turns out to be taken is numbered from: the
    // rule's own candidate under rule 1, the plain target under rule 2.
    QString numberingBase;
    // The rule in force where a file at the plain target calls for its own
    // candidate (rules 1 and 2); none under rule 3.
    std::optional<DuplicateRule> renamingRule;

    // Rule 3 (also when no rule is recognisable) replaces a file at the target;
    // rules 1 and 2 never replace.
    bool replacing() const { return !renamingRule; }
};

// The per-file decision as the copy run's steps 130 to 168: `target` becomes
// the plain target (130) and, when `found` finds a file there, the candidate of
// the rule that `rule` gives (asked at 132 and, unless it was rule 1, at 150);
// a rename under rule 2 advances the counter (168). `target` belongs to the
// caller so that a failure report shows it as far as it was worked out. Only
// the plain target is tested: whether a candidate is free is for the
// placement to find out.
TargetPlacement DecideTarget(StepRunner& steps, const QString& destinationFolderPath,
                             const QString& sourcePath, const RuleInForce& rule,
                             CollisionCounter& counter, QString& target, const FoundTest& found,
                             QChar separator = kNativeSeparator,
                             const DestinationNaming& naming = LinuxNaming());

// DecideTarget in its two halves, for a caller that may learn otherwise that
// the plain target is free: the plain target and the rule (130 to 150), and
// then the test of the plain target and what follows from it (134 and 136,
// or 152 to 168).
TargetPlacement DecideRule(StepRunner& steps, const QString& destinationFolderPath,
                           const QString& sourcePath, const RuleInForce& rule, QString& target,
                           QChar separator = kNativeSeparator,
                           const DestinationNaming& naming = LinuxNaming());
void TestPlainTarget(StepRunner& steps, const QString& destinationFolderPath,
                     TargetPlacement& placement, CollisionCounter& counter, QString& target,
                     const FoundTest& found, QChar separator = kNativeSeparator,
                     const DestinationNaming& naming = LinuxNaming());

// DecideTarget for one rule without a trap: the target alone. The plain target
// is tested with `found`, FileFound when empty.
QString ResolveTarget(const QString& destinationFolderPath, const QString& sourcePath,
                      DuplicateRule rule, CollisionCounter& counter,
                      QChar separator = kNativeSeparator, const FoundTest& found = {});

} // namespace brassmoor
