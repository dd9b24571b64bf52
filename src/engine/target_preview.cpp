/*
 * Predicts, without copying, what a copy run would do with each list entry, building a
 * TargetPreview with one row per entry. PreviewTargets walks the entries in order and makes the
 * same target decision as the run through DecideTarget. Local tables remember the names and bytes
 * that earlier entries would have placed, so later entries see them as the run would. Each row
 * keeps only its action, how its name is formed, a counter number and notes. target and actionText
 * rebuild the path and text from the source on demand, while m_sameAs and m_spellings hold what
 * cannot be rebuilt that way.
 */
#include "target_preview.h"

#include "engine/copy_run.h"
#include "engine/same_content.h"
#include "platform/native_path.h"
#include "platform/path_lookup.h"
#include "platform/platform_error.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace brassmoor {

namespace {

// PreviewTargets lets the pump repaint once every this many entries, so a long list keeps the
// window responsive.
constexpr int kEntriesBetweenPumps = 256;

bool hiddenName(const QString& path) {
    const QString name = FileNameOfPath(path);
    // A name beginning with a dot is hidden, except for the entries "." and ".." themselves:
    // ".profile" is hidden, "a.txt" is not.
    return name.startsWith(u'.') && name != u"." && name != u"..";
}

// Why FileFound turned the source down, in the terms of FileAttributes (links
// followed; a dangling link is not there at all).
PreviewAction whyNotFound(const QString& source) {
    const std::optional<FileVersion> version = VersionAt(source);
    if (!version)
        return PreviewAction::SkippedNotFound;
    if (!version->ordinary)
        return PreviewAction::SkippedNotOrdinary;
    if (hiddenName(source))
        return PreviewAction::SkippedHidden;
    // An ordinary, visible file that FileFound still turned down falls back to "not found".
    return PreviewAction::SkippedNotFound;
}

// The device and inode of what the path leads to, links followed.
std::optional<EntryIdentity> identityOf(const QString& path) {
    const std::optional<FileVersion> version = VersionAt(path);
    return version ? std::optional(version->identity) : std::nullopt;
}

// What rule 3 does to the file or link at the target: nothing when it is the
// source itself (a source that exists on disk only), and a failure where the
// copier refuses a file the user may not write, or one without any write bit
// even for root.
PreviewAction replacingAction(const QString& sourceOnDisk, const TargetState& target) {
    // An empty sourceOnDisk, as for a source that is only a planned copy, skips the identity test.
    if (!sourceOnDisk.isEmpty() && identityOf(sourceOnDisk) == target.identity)
        return PreviewAction::SkippedOwnTarget;
    return target.readOnly ? PreviewAction::FailsReadOnly : PreviewAction::Replaces;
}

// The names in the destination folder, by their case-folded form, where the
// file system does not tell case apart.
QHash<QString, QString> namesByFoldedCase(const QString& folder) {
    QHash<QString, QString> names;
    // A folder that cannot be listed gives an empty table, so every name keeps the spelling it was
    // given.
    try {
        DirectorySearch search(folder, SearchMask::Everything);
        // The listing ends when next() returns an empty name.
        for (QString name = search.next(); !name.isEmpty(); name = search.next())
            names.insert(name.toCaseFolded(), name);
    } catch (const PlatformError&) {
    }
    return names;
}

} // namespace

// The same-content text ends in "as" because actionText appends the name of the matched file.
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
    case PreviewAction::FailsTooLarge:
        return QStringLiteral("would fail: too large for the destination's file system");
    case PreviewAction::FailsNameNotAllowed:
        return QStringLiteral("would fail: a name the destination's file system does not allow");
    case PreviewAction::SkippedSameContent:
        return QStringLiteral("skipped: same content as");
    }
    // Reached only for a value outside the enumerators; it gives an empty text.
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
    case PreviewAction::SkippedSameContent:
        return CopyOutcome::SameContent;
    // Every would-fail action breaks out of the switch and ends as CopyOutcome::Failed below.
    case PreviewAction::FailsFolderInWay:
    case PreviewAction::FailsSpecialInWay:
    case PreviewAction::FailsReadOnly:
    case PreviewAction::FailsNoDestination:
    case PreviewAction::FailsNameTooLong:
    case PreviewAction::FailsTooLarge:
    case PreviewAction::FailsNameNotAllowed:
        break;
    }
    return CopyOutcome::Failed;
}

void TargetPreview::add(PreviewAction action, Naming naming, CollisionCounter number,
                        quint8 notes) {
    // m_counts keeps one tally per action, indexed by the action's value, and grows together with
    // the rows.
    m_rows.push_back({action, naming, notes, number});
    ++m_counts[size_t(action)];
}

QString TargetPreview::target(int row, QStringView source) const {
    // Without a found destination there is no folder to place into, so every target is empty.
    if (m_destination != Destination::Found)
        return {};
    // A same-content row targets the existing folder file it matched; PreviewTargets records that
    // name in m_sameAs for every such row.
    if (action(row) == PreviewAction::SkippedSameContent)
        return m_folder + *RowText(m_sameAs, row);
    // A replaced file spelt differently in a case-insensitive folder keeps the spelling recorded
    // for its row.
    if (const QString* spelt = RowText(m_spellings, row))
        return *spelt;
    // Every other target is rebuilt from the source and the row's naming, so rows need not store
    // paths.
    return targetNamedBy(row, source, m_naming);
}

QString TargetPreview::targetNamedBy(int row, QStringView source,
                                     const DestinationNaming& naming) const {
    const Row& r = m_rows[size_t(row)];
    // The plain target is the base for every naming: the path-based name and both counter names
    // are derived from it.
    const QString plain = PlainTarget(m_folder, source.toString(), kNativeSeparator, naming);
    switch (r.naming) {
    case Naming::Plain:
        return plain;
    case Naming::PathBased:
        return PathBasedTarget(m_folder, plain, kNativeSeparator, naming);
    case Naming::CounterOfPlain:
        // r.number is the counter value the preview assigned to this row.
        return CounterTarget(plain, r.number, kNativeSeparator, naming);
    case Naming::CounterOfPathBased:
        return CounterTarget(PathBasedTarget(m_folder, plain, kNativeSeparator, naming), r.number,
                             kNativeSeparator, naming);
    }
    return plain;
}

QString TargetPreview::actionText(int row, QStringView source) const {
    QString text = PreviewActionText(action(row));
    if (m_destination != Destination::Found)
        return text;
    if (action(row) == PreviewAction::SkippedSameContent)
        return text + u' ' + *RowText(m_sameAs, row);
    // Notes are appended in brackets, for example "renamed (characters replaced, name shortened)".
    QStringList notes;
    NameChanges changes = 0;
    // Only the change flags are used; the returned name is dropped.
    NameForDestination(FileNameOfPath(source.toString()), m_naming, &changes);
    if (changes & kCharactersReplaced)
        notes << QStringLiteral("characters replaced");
    // Shortened, the plain name or the rule's: it differs from the name
    // without a length limit.
    DestinationNaming unlimited = m_naming;
    // Rebuilding the target under the same naming but with no length limit shows whether any
    // naming was cut, for instance a counter name pushed past the limit.
    unlimited.traits.maxNameLength = std::numeric_limits<int>::max();
    if (targetNamedBy(row, source, m_naming) != targetNamedBy(row, source, unlimited))
        notes << QStringLiteral("name shortened");
    if (m_rows[size_t(row)].notes & kOtherCase)
        notes << QStringLiteral("the same name in other case is there");
    if (!notes.isEmpty())
        text += QStringLiteral(" (") + notes.join(QStringLiteral(", ")) + u')';
    return text;
}

// Lists the destination file system's limits on names and sizes, joined by semicolons.
QString TargetPreview::destinationLine() const {
    if (m_destination != Destination::Found)
        return {};
    const DestinationTraits& traits = m_naming.traits;
    QStringList limits;
    if (traits.windowsNames)
        limits << (m_naming.replaceForbidden
                       ? QStringLiteral(
                             "the characters \" * : < > ? \\ | are replaced by lookalikes")
                       : QStringLiteral("names with \" * : < > ? \\ | fail"));
    if (traits.asciiOnly)
        limits << QStringLiteral("names of ASCII characters only");
    // The length limit is always listed, counted in characters or in bytes, as the traits say.
    limits << QStringLiteral("names of at most %1 %2")
                  .arg(traits.maxNameLength)
                  .arg(traits.nameInUtf16 ? QStringLiteral("characters") : QStringLiteral("bytes"));
    if (traits.caseInsensitive)
        limits << QStringLiteral("upper and lower case are the same name");
    // The size is formatted in the C locale, so its digits do not depend on the user's locale.
    if (traits.maxFileSize)
        limits << QStringLiteral("files of at most %1 bytes")
                      .arg(QLocale::c().toString(*traits.maxFileSize));
    QString line = QStringLiteral("Destination file system: %1 (%2)")
                       .arg(traits.fileSystem, limits.join(QStringLiteral("; ")));
    if (m_skipSameContent)
        line += QStringLiteral("\nFiles whose content is already there are skipped.");
    return line;
}

QString TargetPreview::countsLine() const {
    // Blank and Missing are checked before the empty list, so a preview without a destination
    // explains why even when the list is empty.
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
    // Same-content skips are counted with the other skips here, although ExpectedOutcome gives
    // them an outcome of their own.
    const int skipped = sum({PreviewAction::SkippedNotFound, PreviewAction::SkippedHidden,
                             PreviewAction::SkippedNotOrdinary, PreviewAction::SkippedOwnTarget,
                             PreviewAction::SkippedSameContent});
    const int failing = sum({PreviewAction::FailsFolderInWay, PreviewAction::FailsSpecialInWay,
                             PreviewAction::FailsReadOnly, PreviewAction::FailsNoDestination,
                             PreviewAction::FailsNameTooLong, PreviewAction::FailsTooLarge,
                             PreviewAction::FailsNameNotAllowed});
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
                             DuplicateRule rule, EventPump& pump, bool replaceForbidden,
                             bool skipSameContent) {
    using Naming = TargetPreview::Naming;
    TargetPreview preview;
    const int n = list.EntryCount();
    // Exactly one row is added per entry on every path, so entry i is row i - 1.
    preview.m_rows.reserve(size_t(n));
    // A blank text is told apart from a folder that is not there; both fill every row with
    // FailsNoDestination and leave the folder and naming unset.
    if (const bool blank = IsBlankDestination(destinationText);
        blank || !FolderFound(destinationText)) {
        preview.m_destination =
            blank ? TargetPreview::Destination::Blank : TargetPreview::Destination::Missing;
        for (int i = 1; i <= n; ++i)
            preview.add(PreviewAction::FailsNoDestination);
        return preview;
    }
    preview.m_folder = DestinationFolderPath(destinationText);
    preview.m_naming = {DestinationTraitsOf(preview.m_folder), replaceForbidden};
    const DestinationNaming& naming = preview.m_naming;
    const DestinationTraits& traits = naming.traits;
    preview.m_skipSameContent = skipSameContent;
    std::optional<SameContentIndex> sameContent;
    // The index exists only when skipping same content; it lists the folder on its first use.
    if (skipSameContent)
        sameContent.emplace(preview.m_folder);

    // Names as the destination compares them.
    const auto key = [&](const QString& path) {
        // On a case-insensitive destination "A.txt" and "a.txt" get the same key and so count as
        // the same name.
        return traits.caseInsensitive ? path.toCaseFolded() : path;
    };
    // The names earlier entries of this run would have created, by key, as
    // spelt: a later entry finds them as the run would, which is as visible
    // files unless hidden.
    QHash<QString, QString> planned;
    const auto isPlanned = [&](const QString& path) { return planned.contains(key(path)); };
    const auto plan = [&](const QString& path) { planned.insert(key(path), path); };
    // A name an earlier entry planned counts as present unless it is hidden, as the run sees its
    // own copies.
    const auto found = [&](const QString& path) {
        return FileFound(path) || (isPlanned(path) && !hiddenName(path));
    };
    // Where case does not count: the spelling a name has in the destination.
    QHash<QString, QString> existing;
    // The folder is listed once, up front, and only when case does not count.
    if (traits.caseInsensitive)
        existing = namesByFoldedCase(preview.m_folder);
    const auto spellingThere = [&](const QString& path) {
        // A planned name's own spelling wins over the folder's, since the run would have created
        // it spelt that way.
        if (const auto it = planned.constFind(key(path)); it != planned.constEnd())
            return *it;
        const auto it = existing.constFind(FileNameOfPath(path).toCaseFolded());
        // For example, with "Notes.TXT" in the folder, the folder path plus "notes.txt" becomes
        // the folder path plus "Notes.TXT"; a name not found stays as given.
        return it == existing.constEnd() ? path : preview.m_folder + *it;
    };
    const auto tooLong = [&](const QString& path) {
        // Compares the bare file name, not the whole path, against the destination's limit.
        return NameLength(FileNameOfPath(path), traits) > traits.maxNameLength;
    };
    DirectSteps steps;
    // One counter serves every entry, as in a run, so numbered names keep rising from one entry to
    // the next.
    CollisionCounter counter = 1;
    // The rule cannot change during a preview, so the rule in force is always the one given.
    const RuleInForce ruleInForce = [rule] { return rule; };
    // A source in the destination folder, however its folder is spelt, is
    // looked up among the planned names as the target of its name would be.
    const auto destinationIdentity = identityOf(preview.m_folder);
    // A source reached through another path to the destination folder is rewritten to m_folder
    // plus its file name, so it matches the key of a planned target; with nothing planned, the
    // identity lookups are skipped.
    const auto plannedName = [&](const QString& source) {
        if (planned.isEmpty())
            return source;
        const qsizetype cut = source.lastIndexOf(kNativeSeparator);
        if (cut < 0 || identityOf(source.left(cut + 1)) != destinationIdentity)
            return source;
        return preview.m_folder + source.mid(cut + 1);
    };
    // The names the run would have copied to, by key: where their bytes are now.
    QHash<QString, QString> plannedBytes;
    QString target;
    for (int i = 1; i <= n; ++i) {
        if (i % kEntriesBetweenPumps == 0)
            pump.keepPainting();
        const QString source = list.EntryText(i);
        // As the run: before the name is tested, using up no counter value.
        // The files the run would have copied count with their sources' bytes,
        // a source among them too.
        std::optional<FileVersion> version;
        // bytesOf is where this entry's bytes can be read now: the source itself or, when the
        // source is a name an earlier entry would have copied to, that copy's source.
        QString bytesOf = source;
        if (sameContent) {
            if (const auto it = plannedBytes.constFind(key(plannedName(source)));
                it != plannedBytes.constEnd())
                bytesOf = *it;
        }
        // Tested before the name decision, as the run does, so a same-content skip uses up no
        // counter value.
        if (sameContent && FileFoundWithVersion(bytesOf, version) && version->ordinary) {
            if (std::optional<QString> same = sameContent->find(bytesOf, version->size)) {
                // Recorded so that target and actionText can name the matched file for this row.
                preview.m_sameAs.emplace_back(i - 1, *same);
                preview.add(PreviewAction::SkippedSameContent);
                continue;
            }
        }
        // A copy the run would place there, with the source's bytes.
        const auto planContent = [&](const QString& placedAt) {
            // Only when the index is in use and the source's version is known; later entries then
            // match against this planned copy and read its bytes from bytesOf.
            if (sameContent && version) {
                sameContent->add(FileNameOfPath(placedAt), bytesOf, version->size);
                plannedBytes.insert(key(placedAt), bytesOf);
            }
        };
        bool renamed = false;
        // DecideTarget is given the counter and the target to update; the value before the call is
        // the number that a counter-at-end rename carries.
        const CollisionCounter counterBefore = counter;
        // The same decision as the run's, before the source is looked at, so a
        // skipped entry advances the counter as it would there.
        const TargetPlacement placement = DecideTarget(
            steps, preview.m_folder, source, ruleInForce, counter, target,
            [&](const QString& path) { return renamed = found(path); }, kNativeSeparator, naming);
        Naming rowNaming = Naming::Plain;
        CollisionCounter number = 0;
        quint8 notes = 0;
        // Overwrite leaves the naming Plain even when the name was found.
        if (renamed && rule == DuplicateRule::RenameFromPath) {
            rowNaming = Naming::PathBased;
        } else if (renamed && rule == DuplicateRule::CounterAtEnd) {
            rowNaming = Naming::CounterOfPlain;
            number = counterBefore;
        }
        // Where case does not count, a collision with a file spelt differently is noted: plain
        // "a.txt" against "A.TXT" in the folder, for example.
        if (renamed && traits.caseInsensitive) {
            const QString plain = PlainTarget(preview.m_folder, source, kNativeSeparator, naming);
            if (spellingThere(plain) != plain)
                notes |= TargetPreview::kOtherCase;
        }

        // The source under the name a planned target would have, used to spot a source that an
        // earlier entry would have copied.
        const QString sourceName = plannedName(source);
        const bool sourcePlanned = isPlanned(sourceName);
        // A source that is a planned copy exists for the run even though it is not on disk.
        if (!sourcePlanned && NothingAt(source)) {
            preview.add(PreviewAction::SkippedNotFound, rowNaming, number, notes);
            continue;
        }
        // A hidden planned copy is not seen by the run, so it is treated like a missing source.
        if (!FileFound(source) && !(sourcePlanned && !hiddenName(sourceName))) {
            preview.add(whyNotFound(source), rowNaming, number, notes);
            continue;
        }
        // What the destination refuses whatever is there, as the copier does first.
        if (traits.maxFileSize) {
            // Only a destination with a file size limit needs the source's size.
            const std::optional<FileVersion> version = VersionAt(source);
            if (version && version->size > *traits.maxFileSize) {
                preview.add(PreviewAction::FailsTooLarge, rowNaming, number, notes);
                continue;
            }
        }
        // Checked on the name DecideTarget chose, whether that is the plain name or the rule's.
        if (!NameAllowed(FileNameOfPath(target), traits)) {
            preview.add(PreviewAction::FailsNameNotAllowed, rowNaming, number, notes);
            continue;
        }

        // When the placement may replace what is at the target, the checks run in this order: too
        // long, the source itself, an earlier entry's planned copy, then what is on disk.
        if (placement.replacing()) {
            PreviewAction action = PreviewAction::Copied;
            if (tooLong(target)) {
                action = PreviewAction::FailsNameTooLong;
            } else if (key(target) == key(sourceName)) {
                action = PreviewAction::SkippedOwnTarget;
            } else if (isPlanned(target)) {
                action = PreviewAction::Replaces;
            } else {
                const TargetState there = LookAtTarget(target);
                switch (there.occupant) {
                case Occupant::None:
                    break;
                case Occupant::Folder:
                    action = PreviewAction::FailsFolderInWay;
                    break;
                case Occupant::Special:
                    action = PreviewAction::FailsSpecialInWay;
                    break;
                case Occupant::FileOrLink:
                    // A planned source has no file on disk to compare identities with, so an empty
                    // path is passed.
                    action = replacingAction(sourcePlanned ? QString() : source, there);
                    break;
                }
            }
            // Only a replacement takes the existing spelling; the row stores it because target
            // cannot rebuild it.
            if (action == PreviewAction::Replaces && traits.caseInsensitive) {
                // The file replaced keeps its own spelling.
                const QString spelt = spellingThere(target);
                if (spelt != target) {
                    notes |= TargetPreview::kOtherCase;
                    preview.m_spellings.emplace_back(i - 1, spelt);
                    target = spelt;
                }
            }
            // Only entries that would leave a file behind become planned names and planned bytes.
            if (action == PreviewAction::Copied || action == PreviewAction::Replaces) {
                plan(target);
                planContent(target);
            }
            preview.add(action, rowNaming, number, notes);
            continue;
        }

        // Placed only under a free name: a taken one is numbered from the
        // rule's name with the run's counter, as the copier is told to.
        const Naming numbering =
            rowNaming == Naming::PathBased ? Naming::CounterOfPathBased : Naming::CounterOfPlain;
        PreviewAction action = renamed ? PreviewAction::Renamed : PreviewAction::Copied;
        // Steps through counter names until a name is free or a failure is found. For example,
        // with the counter at 3 and the first two names taken, the row gets 3 and then 4, and the
        // counter is left at 5 for the next entry.
        for (;;) {
            if (tooLong(target)) {
                action = PreviewAction::FailsNameTooLong;
                break;
            }
            // A planned name counts as taken without a look at the disk.
            if (!isPlanned(target)) {
                const Occupant occupant = LookAtTarget(target).occupant;
                if (occupant == Occupant::None)
                    break;
                // A folder or special file blocks the name with a failure instead of being
                // numbered around.
                if (occupant == Occupant::Folder || occupant == Occupant::Special) {
                    action = occupant == Occupant::Folder ? PreviewAction::FailsFolderInWay
                                                          : PreviewAction::FailsSpecialInWay;
                    break;
                }
            }
            number = counter;
            rowNaming = numbering;
            target = CounterTarget(placement.numberingBase, counter++, kNativeSeparator, naming);
            action = PreviewAction::Numbered;
        }
        // A failing entry plans nothing; copied, renamed and numbered names are taken for later
        // entries.
        if (ExpectedOutcome(action) != CopyOutcome::Failed) {
            plan(target);
            planContent(target);
        }
        preview.add(action, rowNaming, number, notes);
    }
    return preview;
}

} // namespace brassmoor
