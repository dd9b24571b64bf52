#include "target_preview.h"

#include "engine/copy_run.h"
#include "platform/native_path.h"

#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace brassmoor {

namespace {

constexpr int kEntriesBetweenPumps = 256;
constexpr qsizetype kMaxNameBytes = 255;

// What lies at a path, links not followed: the copier looks at targets so.
enum class Occupant { None, FileOrLink, Folder, Special };

Occupant occupantAt(const QString& path, struct stat& st) {
    if (::lstat(ToNativeBytes(path).constData(), &st) != 0)
        return Occupant::None;
    if (S_ISDIR(st.st_mode))
        return Occupant::Folder;
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        return Occupant::FileOrLink;
    return Occupant::Special;
}

bool hiddenName(const QString& path) {
    const QString name = FileNameOfPath(path);
    return name.startsWith(u'.') && name != u"." && name != u"..";
}

bool nameTooLong(const QString& path) {
    return ToNativeBytes(FileNameOfPath(path)).size() > kMaxNameBytes;
}

// Why FileFound turned the source down, in the terms of FileAttributes (links
// followed; a dangling link is not there at all).
PreviewAction whyNotFound(const QString& source) {
    struct stat st {};
    if (::stat(ToNativeBytes(source).constData(), &st) != 0)
        return PreviewAction::SkippedNotFound;
    if (!S_ISREG(st.st_mode))
        return PreviewAction::SkippedNotOrdinary;
    if (hiddenName(source))
        return PreviewAction::SkippedHidden;
    return PreviewAction::SkippedNotFound;
}

// Nothing at all is there: FileFound would say no. One stat, where FileFound
// and then the reason would take two for each missing source of a long list.
bool nothingAt(const QString& path) {
    struct stat st {};
    return ::stat(ToNativeBytes(path).constData(), &st) != 0 && errno == ENOENT;
}

// The device and inode of what the path leads to, links followed.
std::optional<std::pair<dev_t, ino_t>> identityOf(const QString& path) {
    struct stat st {};
    if (::stat(ToNativeBytes(path).constData(), &st) != 0)
        return std::nullopt;
    return std::pair(st.st_dev, st.st_ino);
}

bool sameEntry(const QString& source, const struct stat& target) {
    struct stat st {};
    return ::stat(ToNativeBytes(source).constData(), &st) == 0 && st.st_dev == target.st_dev &&
           st.st_ino == target.st_ino;
}

// What rule 3 does to the file or link `st` at the target: nothing when it is
// the source itself (a source that exists on disk only), and a failure where
// the copier refuses a file the user may not write, or one without any write
// bit even for root.
PreviewAction replacingAction(const QString& sourceOnDisk, const QString& target,
                              const struct stat& st) {
    if (!sourceOnDisk.isEmpty() && sameEntry(sourceOnDisk, st))
        return PreviewAction::SkippedOwnTarget;
    const bool readOnly =
        S_ISREG(st.st_mode) &&
        ((st.st_mode & 0222) == 0 ||
         ::faccessat(AT_FDCWD, ToNativeBytes(target).constData(), W_OK, AT_EACCESS) != 0);
    return readOnly ? PreviewAction::FailsReadOnly : PreviewAction::Replaces;
}

} // namespace

QString PreviewActionText(PreviewAction action) {
    switch (action) {
    case PreviewAction::Copied:
        return QStringLiteral("copied");
    case PreviewAction::Renamed:
        return QStringLiteral("renamed");
    case PreviewAction::Numbered:
        return QStringLiteral("numbered");
    case PreviewAction::Replaces:
        return QStringLiteral("replaces an existing file");
    case PreviewAction::SkippedNotFound:
        return QStringLiteral("skipped: not found");
    case PreviewAction::SkippedHidden:
        return QStringLiteral("skipped: hidden");
    case PreviewAction::SkippedNotOrdinary:
        return QStringLiteral("skipped: not an ordinary file");
    case PreviewAction::SkippedOwnTarget:
        return QStringLiteral("skipped: its own target");
    case PreviewAction::FailsFolderInWay:
        return QStringLiteral("would fail: a folder is in the way");
    case PreviewAction::FailsSpecialInWay:
        return QStringLiteral("would fail: a special file is in the way");
    case PreviewAction::FailsReadOnly:
        return QStringLiteral("would fail: the file there is read-only");
    case PreviewAction::FailsNoDestination:
        return QStringLiteral("would fail: the destination does not exist");
    case PreviewAction::FailsNameTooLong:
        return QStringLiteral("would fail: the name is too long");
    }
    return {};
}

CopyOutcome ExpectedOutcome(PreviewAction action) {
    switch (action) {
    case PreviewAction::Copied:
        return CopyOutcome::Copied;
    case PreviewAction::Renamed:
        return CopyOutcome::Renamed;
    case PreviewAction::Numbered:
        return CopyOutcome::Numbered;
    case PreviewAction::Replaces:
        return CopyOutcome::Replaced;
    case PreviewAction::SkippedNotFound:
    case PreviewAction::SkippedHidden:
    case PreviewAction::SkippedNotOrdinary:
    case PreviewAction::SkippedOwnTarget:
        return CopyOutcome::Skipped;
    case PreviewAction::FailsFolderInWay:
    case PreviewAction::FailsSpecialInWay:
    case PreviewAction::FailsReadOnly:
    case PreviewAction::FailsNoDestination:
    case PreviewAction::FailsNameTooLong:
        break;
    }
    return CopyOutcome::Failed;
}

void TargetPreview::add(PreviewAction action, Naming naming, CollisionCounter number) {
    m_rows.push_back({action, naming, number});
    ++m_counts[size_t(action)];
}

QString TargetPreview::target(int row, QStringView source) const {
    if (m_destination != Destination::Found)
        return {};
    const Row& r = m_rows[size_t(row)];
    const QString plain = PlainTarget(m_folder, source.toString());
    switch (r.naming) {
    case Naming::Plain:
        return plain;
    case Naming::PathBased:
        return PathBasedTarget(m_folder, plain);
    case Naming::CounterOfPlain:
        return CounterTarget(plain, r.number);
    case Naming::CounterOfPathBased:
        return CounterTarget(PathBasedTarget(m_folder, plain), r.number);
    }
    return plain;
}

QString TargetPreview::countsLine() const {
    if (m_destination == Destination::Blank)
        return QStringLiteral("No destination folder is given: nothing would be copied.");
    if (m_destination == Destination::Missing)
        return QStringLiteral("The destination folder does not exist: nothing would be copied.");
    if (m_rows.empty())
        return QStringLiteral("The list is empty.");
    const auto sum = [this](std::initializer_list<PreviewAction> actions) {
        int total = 0;
        for (PreviewAction action : actions)
            total += count(action);
        return total;
    };
    const int skipped = sum({PreviewAction::SkippedNotFound, PreviewAction::SkippedHidden,
                             PreviewAction::SkippedNotOrdinary, PreviewAction::SkippedOwnTarget});
    const int failing = sum({PreviewAction::FailsFolderInWay, PreviewAction::FailsSpecialInWay,
                             PreviewAction::FailsReadOnly, PreviewAction::FailsNoDestination,
                             PreviewAction::FailsNameTooLong});
    return QStringLiteral("%1 entries: %2 copied, %3 renamed, %4 numbered, %5 replace existing "
                          "files, %6 skipped, %7 would fail")
        .arg(size())
        .arg(count(PreviewAction::Copied))
        .arg(count(PreviewAction::Renamed))
        .arg(count(PreviewAction::Numbered))
        .arg(count(PreviewAction::Replaces))
        .arg(skipped)
        .arg(failing);
}

TargetPreview PreviewTargets(const CopyListModel& list, const QString& destinationText,
                             DuplicateRule rule, EventPump& pump) {
    using Naming = TargetPreview::Naming;
    TargetPreview preview;
    const int n = list.EntryCount();
    preview.m_rows.reserve(size_t(n));
    if (const bool blank = IsBlankDestination(destinationText);
        blank || !FolderFound(destinationText)) {
        preview.m_destination =
            blank ? TargetPreview::Destination::Blank : TargetPreview::Destination::Missing;
        for (int i = 1; i <= n; ++i)
            preview.add(PreviewAction::FailsNoDestination);
        return preview;
    }
    preview.m_folder = DestinationFolderPath(destinationText);

    // The names earlier entries of this run would have created: a later entry
    // finds them as the run would, which is as visible files unless hidden.
    QSet<QString> planned;
    const auto found = [&](const QString& path) {
        return FileFound(path) || (planned.contains(path) && !hiddenName(path));
    };
    DirectSteps steps;
    CollisionCounter counter = 1;
    const RuleInForce ruleInForce = [rule] { return rule; };
    // A source in the destination folder, however its folder is spelt, is
    // looked up among the planned names as the target of its name would be.
    const auto destinationIdentity = identityOf(preview.m_folder);
    const auto plannedName = [&](const QString& source) {
        if (planned.isEmpty())
            return source;
        const qsizetype cut = source.lastIndexOf(kNativeSeparator);
        if (cut < 0 || identityOf(source.left(cut + 1)) != destinationIdentity)
            return source;
        return preview.m_folder + source.mid(cut + 1);
    };
    QString target;
    for (int i = 1; i <= n; ++i) {
        if (i % kEntriesBetweenPumps == 0)
            pump.keepPainting();
        const QString source = list.EntryText(i);
        bool renamed = false;
        const CollisionCounter counterBefore = counter;
        // The same decision as the run's, before the source is looked at, so a
        // skipped entry advances the counter as it would there.
        const TargetPlacement placement =
            DecideTarget(steps, preview.m_folder, source, ruleInForce, counter, target,
                         [&](const QString& path) { return renamed = found(path); });
        Naming naming = Naming::Plain;
        CollisionCounter number = 0;
        if (renamed && rule == DuplicateRule::RenameFromPath) {
            naming = Naming::PathBased;
        } else if (renamed && rule == DuplicateRule::CounterAtEnd) {
            naming = Naming::CounterOfPlain;
            number = counterBefore;
        }

        const QString sourceName = plannedName(source);
        const bool sourcePlanned = planned.contains(sourceName);
        if (!sourcePlanned && nothingAt(source)) {
            preview.add(PreviewAction::SkippedNotFound, naming, number);
            continue;
        }
        if (!FileFound(source) && !(sourcePlanned && !hiddenName(sourceName))) {
            preview.add(whyNotFound(source), naming, number);
            continue;
        }

        struct stat st {};
        if (placement.replacing()) {
            PreviewAction action = PreviewAction::Copied;
            if (nameTooLong(target)) {
                action = PreviewAction::FailsNameTooLong;
            } else if (target == sourceName) {
                action = PreviewAction::SkippedOwnTarget;
            } else if (planned.contains(target)) {
                action = PreviewAction::Replaces;
            } else {
                switch (occupantAt(target, st)) {
                case Occupant::None:
                    break;
                case Occupant::Folder:
                    action = PreviewAction::FailsFolderInWay;
                    break;
                case Occupant::Special:
                    action = PreviewAction::FailsSpecialInWay;
                    break;
                case Occupant::FileOrLink:
                    action = replacingAction(sourcePlanned ? QString() : source, target, st);
                    break;
                }
            }
            if (action == PreviewAction::Copied || action == PreviewAction::Replaces)
                planned.insert(target);
            preview.add(action, naming, number);
            continue;
        }

        // Placed only under a free name: a taken one is numbered from the
        // rule's name with the run's counter, as the copier is told to.
        const Naming numbering =
            naming == Naming::PathBased ? Naming::CounterOfPathBased : Naming::CounterOfPlain;
        PreviewAction action = renamed ? PreviewAction::Renamed : PreviewAction::Copied;
        for (;;) {
            if (nameTooLong(target)) {
                action = PreviewAction::FailsNameTooLong;
                break;
            }
            if (!planned.contains(target)) {
                const Occupant occupant = occupantAt(target, st);
                if (occupant == Occupant::None)
                    break;
                if (occupant == Occupant::Folder || occupant == Occupant::Special) {
                    action = occupant == Occupant::Folder ? PreviewAction::FailsFolderInWay
                                                          : PreviewAction::FailsSpecialInWay;
                    break;
                }
            }
            number = counter;
            naming = numbering;
            target = CounterTarget(placement.numberingBase, counter++);
            action = PreviewAction::Numbered;
        }
        if (ExpectedOutcome(action) != CopyOutcome::Failed)
            planned.insert(target);
        preview.add(action, naming, number);
    }
    return preview;
}

} // namespace brassmoor
