/*
 * Works out the target path for one copy under the duplicate-name rules and tests whether an
 * ordinary file already sits at a path. DecideRule sets the plain target and asks the rule;
 * TestPlainTarget tests that target and, when taken, puts in rule 1's path-based name or rule 2's
 * counter name, advancing the caller's run-wide counter. DecideTarget chains the two, and
 * ResolveTarget runs them with DirectSteps and a fixed rule. Every name is passed through the
 * given DestinationNaming.
 */
#include "duplicate_rules.h"

#include "platform/directory_search.h"
#include "platform/file_attributes.h"
#include "platform/platform_error.h"

#include <QStringList>
#include <algorithm>

namespace brassmoor {

// lastIndexOf gives -1 when there is no separator, so the +1 makes it 0 and the whole text is
// kept; "/a/b.txt" gives "b.txt", and "/a/" gives the empty text.
QString FileNameOfPath(const QString& path, QChar separator) {
    return path.mid(path.lastIndexOf(separator) + 1);
}

bool FileFound(const QString& path) {
    std::optional<FileVersion> unused;
    return FileFoundWithVersion(path, unused);
}

bool FileFoundWithVersion(const QString& path, std::optional<FileVersion>& found) {
    // Cleared first, so every false result, the early ones included, leaves no version from an
    // earlier call.
    found.reset();
    // The search takes an empty last part, "*" and "*.*" as patterns and would
    // list a folder, but here they name one entry, as Linux allows.
    const QString name = FileNameOfPath(path);
    if (name.isEmpty())
        return false;
    // These names are tested by their attributes instead of the search; a query that throws counts
    // as no file.
    if (name == u"*" || name == u"*.*") {
        try {
            const FileAttributes attributes = QueryAttributes(path);
            return !attributes.folder && !attributes.system && !attributes.hidden;
        } catch (const PlatformError&) {
            return false;
        }
    }
    DirectorySearch search(path, SearchMask::Files);
    // The version is read from the same search that found the file, so it describes the file this
    // test saw.
    if (search.next().isEmpty())
        return false;
    found = search.exactVersion();
    return true;
}

const DestinationNaming& LinuxNaming() {
    // A function-local static: built once on first use and shared by every call that takes the
    // default naming.
    static const DestinationNaming naming;
    return naming;
}

QString PlainTarget(const QString& destinationFolderPath, const QString& sourcePath,
                    QChar separator, const DestinationNaming& naming) {
    return destinationFolderPath +
           NameForDestination(FileNameOfPath(sourcePath, separator), naming);
}

QString PathBasedTarget(const QString& destinationFolderPath, const QString& plainTarget,
                        QChar separator, const DestinationNaming& naming) {
    // With folder "/home/u/dst/" and plain target "/home/u/dst/a.txt", the parts are "", "home",
    // "u", "dst", "a.txt"; dropping the first and joining gives "/home/u/dst/home_u_dst_a.txt".
    QStringList parts = plainTarget.split(separator, Qt::KeepEmptyParts);
    parts.removeFirst(); // the drive, or the empty text before a leading separator
    // The destination's own folder names may hold what its file system forbids in a name.
    return destinationFolderPath + NameForDestination(parts.join(u'_'), naming);
}

QString CounterTarget(const QString& plainTarget, CollisionCounter counter, QChar separator,
                      const DestinationNaming& naming) {
    const qsizetype nameStart = plainTarget.lastIndexOf(separator) + 1;
    const QString folder = plainTarget.left(nameStart);
    const QString base = plainTarget.mid(nameStart);
    const qsizetype lastDot = base.lastIndexOf(u'.');
    const QString number = QString::number(counter);
    // Base "report.tar.gz" with counter 3 gives "report.tar3.gz"; base "notes" gives "notes3".
    QString name = lastDot < 0 ? base + number : base.left(lastDot) + number + base.mid(lastDot);
    // A number can make a reserved name ("com" gives "com1").
    if (naming.replaceForbidden)
        name = WithForbiddenReplaced(name, naming.traits);
    // Shortened before the counter, which stays whole with the extension.
    const qsizetype kept = number.size() + (lastDot < 0 ? 0 : base.size() - lastDot);
    return folder + FittedName(name, kept, naming.traits);
}

TargetPlacement DecideRule(StepRunner& steps, const QString& destinationFolderPath,
                           const QString& sourcePath, const RuleInForce& rule, QString& target,
                           QChar separator, const DestinationNaming& naming) {
    TargetPlacement placement;
    steps.step(130,
               [&] { target = PlainTarget(destinationFolderPath, sourcePath, separator, naming); });
    // Set from the plain target before any rule changes `target`; only rule 1 overwrites it later,
    // so under rule 2 it stays the plain target after the counter name is put in.
    placement.numberingBase = target;
    // rule() is asked again at 150 only when the first answer is not rule 1; rule 3 or any other
    // value leaves renamingRule empty, so replacing() is true.
    if (steps.test(132, [&] { return rule() == DuplicateRule::RenameFromPath; }))
        placement.renamingRule = DuplicateRule::RenameFromPath;
    else if (steps.test(150, [&] { return rule() == DuplicateRule::CounterAtEnd; }))
        placement.renamingRule = DuplicateRule::CounterAtEnd;
    return placement;
}

void TestPlainTarget(StepRunner& steps, const QString& destinationFolderPath,
                     TargetPlacement& placement, CollisionCounter& counter, QString& target,
                     const FoundTest& found, QChar separator, const DestinationNaming& naming) {
    if (placement.renamingRule == DuplicateRule::RenameFromPath) {
        // Only the plain target is tested; a taken path-based name is left for the placement to
        // find.
        if (steps.test(134, [&] { return found(target); }))
            steps.step(136, [&] {
                target = PathBasedTarget(destinationFolderPath, target, separator, naming);
            });
        // Follows `target`: the path-based name when the plain target was taken, the plain target
        // itself otherwise.
        placement.numberingBase = target;
    } else if (placement.renamingRule == DuplicateRule::CounterAtEnd) {
        // With counter 5 and a file at "/d/a.txt", the target becomes "/d/a5.txt" and the counter
        // 6; with no file there, neither target nor counter changes.
        if (steps.test(152, [&] { return found(target); })) {
            steps.step(154, [&] { target = CounterTarget(target, counter, separator, naming); });
            steps.step(168, [&] { ++counter; });
        }
    }
}

TargetPlacement DecideTarget(StepRunner& steps, const QString& destinationFolderPath,
                             const QString& sourcePath, const RuleInForce& rule,
                             CollisionCounter& counter, QString& target, const FoundTest& found,
                             QChar separator, const DestinationNaming& naming) {
    TargetPlacement placement =
        DecideRule(steps, destinationFolderPath, sourcePath, rule, target, separator, naming);
    TestPlainTarget(steps, destinationFolderPath, placement, counter, target, found, separator,
                    naming);
    return placement;
}

QString ResolveTarget(const QString& destinationFolderPath, const QString& sourcePath,
                      DuplicateRule rule, CollisionCounter& counter, QChar separator,
                      const FoundTest& found) {
    DirectSteps steps;
    QString target;
    DecideTarget(
        steps, destinationFolderPath, sourcePath, [rule] { return rule; }, counter, target,
        found ? found : FoundTest(FileFound), separator);
    return target;
}

} // namespace brassmoor
