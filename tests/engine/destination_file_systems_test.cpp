#include "engine/copy_run.h"
#include "engine/target_preview.h"
#include "platform/file_copy.h"
#include "report/error_report.h"
#include "support/doubles.h"
#include "support/listing.h"
#include "support/mounted_file_system.h"
#include "support/printers.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"

#include <QFile>
#include <QHash>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The copy run onto the file systems users gather files onto: USB sticks
// (FAT32, exFAT) and Windows disks (NTFS), mounted through FUSE as on a
// desktop without their kernel drivers, and a second kernel file system
// (ext4). The sources lie on the work disk. Skipped where nothing may be
// mounted (not root, no FUSE).

namespace brassmoor {
namespace {

using test::MountedFileSystem;
using Kind = MountedFileSystem::Kind;

// Enough for FAT32, small enough to fill in a moment.
constexpr int kMebibytes = 40;

// How a source's name and size stand on the destination file systems.
enum class Expect {
    Copied,    // an ordinary ASCII name that fits: copied on every file system
    Forbidden, // characters FAT and exFAT forbid: replaced, or refused when replacing is off
    NonAscii,  // fusefat takes ASCII alone: replaced, or refused when replacing is off
    Failed,    // larger than the whole destination; the preview does not weigh free space
};
struct Source {
    QString path; // in the source tree
    Expect expect;
};

const std::vector<Source> kSources{
    {"a/plain.txt", Expect::Copied},
    {"a/noextension", Expect::Copied},
    {"a/x.txt", Expect::Copied}, // the destination holds x.txt and x1.txt
    {"b/x.txt", Expect::Copied},
    {"c.d/x.txt", Expect::Copied},
    {"a/Report.txt", Expect::Copied},
    {"b/report.txt", Expect::Copied},
    {"a/Notes.md", Expect::Copied}, // the destination holds NOTES.md
    {"a/what?.txt", Expect::Forbidden},
    {"a/a:b.txt", Expect::Forbidden},
    {"a/x*y.txt", Expect::Forbidden},
    {"a/" + QString(246, u'n') + ".txt", Expect::Copied}, // a 250-byte name
    {QStringLiteral("a/Grüße – 東京.txt"), Expect::NonAscii},
    {"a/huge.bin", Expect::Failed},
};
const QStringList kAlreadyThere{"x.txt", "x1.txt", "NOTES.md", "keep.bin"};

QByteArray bytesOf(const QString& source) {
    return source.toUtf8().repeated(64);
}

QByteArray oldBytesOf(const QString& name) {
    return "old " + name.toUtf8();
}

bool placed(CopyOutcome outcome) {
    return outcome < CopyOutcome::Skipped;
}

std::string text(CopyOutcome outcome) {
    return CopyOutcomeText(outcome).toStdString();
}

// Every copy placed holds its source's bytes at the target the report names,
// unless a later entry replaced that very file, which only the overwriting
// rule may do. Where the file system folds case, names that differ only in
// case are one file.
void expectPlacedIntact(const CopyReport& report, bool foldsCase, bool mayReplace) {
    const auto fileOf = [foldsCase](const QString& target) {
        return foldsCase ? target.toCaseFolded() : target;
    };
    QHash<QString, int> lastPlaced;
    for (int row = 0; row < report.size(); ++row) {
        if (placed(report.outcome(row)))
            lastPlaced[fileOf(report.target(row))] = row;
    }
    for (int row = 0; row < report.size(); ++row) {
        if (!placed(report.outcome(row)))
            continue;
        const QString target = report.target(row);
        SCOPED_TRACE(report.source(row).toString().toStdString() + " -> " + target.toStdString());
        const int last = lastPlaced.value(fileOf(target));
        if (last != row) {
            EXPECT_TRUE(mayReplace && report.outcome(last) == CopyOutcome::Replaced)
                << "later placed there: " << report.source(last).toString().toStdString() << " ("
                << text(report.outcome(last)) << ")";
            continue;
        }
        const QByteArray copy = test::TempTree::readFile(target);
        const QByteArray original = test::TempTree::readFile(report.source(row).toString());
        EXPECT_TRUE(copy == original)
            << "the copy has " << copy.size() << " bytes, the source " << original.size();
    }
}

using test::NoProgress;

class MountedDestinationTest : public ::testing::Test {
protected:
    // Mounts a fresh destination; skips the test where this kind cannot be mounted.
    void mount(Kind kind) {
        const QString reason = MountedFileSystem::unavailableReason(kind);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        destination.emplace(kind, kMebibytes);
        ASSERT_TRUE(destination->isMounted()) << destination->failure().toStdString();
    }
    QString at(const QString& name) const { return destination->path() + u'/' + name; }
    void put(const QString& name, const QByteArray& bytes) {
        QFile file(at(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            << name.toStdString();
    }
    CopyRunResult copy(DuplicateRule rule, CopyReport& report, bool replaceForbidden = true) {
        return RunCopy(list, destination->path(), [rule] { return rule; },
                       {ui, pointer, progress, pump}, &report,
                       {.replaceForbidden = replaceForbidden});
    }

    test::TempTree sources;
    std::optional<MountedFileSystem> destination;
    CopyListModel list;
    test::ScriptedUi ui;
    test::RecordingPointer pointer;
    NoProgress progress;
    NoEventPump pump;
};

struct Case {
    Kind kind;
    DuplicateRule rule;
    bool replaceForbidden = true;
};

std::string caseName(const Case& c) {
    return MountedFileSystem::name(c.kind).toStdString() + "_Rule" + std::to_string(int(c.rule)) +
           (c.replaceForbidden ? "" : "_NotReplacing");
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << caseName(c);
}

class DestinationFileSystemTest : public MountedDestinationTest,
                                  public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override { mount(GetParam().kind); }
};

// Whatever the file system, every entry ends copied intact at the target the
// report names or failed with the reason; the files that were there survive
// the renaming rules; no temporary file stays; the preview foretold it all.
TEST_P(DestinationFileSystemTest, EveryEntryIsCopiedIntactOrFailsWithItsReason) {
    const auto [kind, rule, replaceForbidden] = GetParam();
    for (const Source& source : kSources) {
        if (source.expect != Expect::Failed) {
            list.AppendEntry(sources.writeFile(source.path, bytesOf(source.path)));
            continue;
        }
        // Growing the open file leaves a hole: it costs the work disk nothing.
        QFile huge(sources.writeFile(source.path));
        ASSERT_TRUE(huge.open(QIODevice::ReadWrite) && huge.resize(qint64(2 * kMebibytes) << 20));
        list.AppendEntry(huge.fileName());
    }
    for (const QString& name : kAlreadyThere)
        put(name, oldBytesOf(name));
    const QStringList before = test::namesIn(destination->path());

    const TargetPreview preview =
        PreviewTargets(list, destination->path(), rule, pump, replaceForbidden);
    CopyReport report;
    copy(rule, report, replaceForbidden);
    const DestinationTraits traits = DestinationTraitsOf(destination->path());

    ASSERT_EQ(report.size(), int(kSources.size()));
    expectPlacedIntact(report, MountedFileSystem::foldsCase(kind),
                       rule == DuplicateRule::Overwrite);
    for (int row = 0; row < report.size(); ++row) {
        const CopyOutcome outcome = report.outcome(row);
        SCOPED_TRACE(kSources[size_t(row)].path.left(40).toStdString() + ": " + text(outcome) +
                     " " + report.target(row).toStdString() + " " +
                     report.failure(row).toStdString());
        EXPECT_NE(text(outcome), text(CopyOutcome::Skipped));
        EXPECT_EQ(report.failure(row).isEmpty(), outcome != CopyOutcome::Failed);
        const Expect expect = kSources[size_t(row)].expect;
        const bool refused =
            !replaceForbidden &&
            ((expect == Expect::Forbidden && kind != Kind::Ntfs && kind != Kind::Ext4) ||
             (expect == Expect::NonAscii && kind == Kind::Fat32));
        if (expect == Expect::Failed) {
            EXPECT_EQ(text(outcome), text(CopyOutcome::Failed));
            // fusefat tells no free space, and answers a full disk with EPERM.
            if (kind != Kind::Fat32) {
                EXPECT_EQ(report.failure(row), DestinationFullText());
            }
            continue;
        }
        if (refused) {
            EXPECT_EQ(report.failure(row), NameNotAllowedText(traits));
        } else {
            EXPECT_NE(text(outcome), text(CopyOutcome::Failed));
        }
        EXPECT_EQ(text(ExpectedOutcome(preview.action(row))), text(outcome))
            << "the preview said " << PreviewActionText(preview.action(row)).toStdString();
        if (placed(outcome)) {
            EXPECT_EQ(preview.target(row, list.EntryView(row + 1)), report.target(row));
        }
    }

    if (rule != DuplicateRule::Overwrite) {
        for (const QString& name : kAlreadyThere)
            EXPECT_EQ(test::TempTree::readFile(at(name)), oldBytesOf(name)) << name.toStdString();
    }
    const QStringList after = test::namesIn(destination->path());
    for (const QString& name : after)
        EXPECT_FALSE(name.startsWith(QLatin1String(FileCopier::temporaryPrefix())))
            << name.toStdString();
    const int added = report.count(CopyOutcome::Copied) + report.count(CopyOutcome::Renamed) +
                      report.count(CopyOutcome::Numbered);
    EXPECT_EQ(after.size(), before.size() + added) << after.join(u' ').toStdString();
    int boxes = 0;
    for (const auto& shown : ui.messages())
        boxes += shown.request.title == kErrorReportTitle;
    EXPECT_EQ(boxes, report.count(CopyOutcome::Failed))
        << "a failure outside the entries among:\n"
        << ui.messageTexts().join(u'\n').toStdString();
}

std::vector<Case> everyCase() {
    std::vector<Case> cases;
    for (Kind kind : {Kind::ExFat, Kind::Fat32, Kind::Ntfs, Kind::Ext4}) {
        for (DuplicateRule rule :
             {DuplicateRule::RenameFromPath, DuplicateRule::CounterAtEnd, DuplicateRule::Overwrite})
            cases.push_back({kind, rule});
    }
    // With replacing turned off, a name the stick forbids fails with its reason.
    for (Kind kind : {Kind::ExFat, Kind::Fat32})
        cases.push_back({kind, DuplicateRule::CounterAtEnd, false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FileSystems, DestinationFileSystemTest, ::testing::ValuesIn(everyCase()),
                         [](const auto& info) { return caseName(info.param); });

// From the work disk onto another kernel file system, where the copies made
// ahead and copy_file_range meet a second device: hundreds of small files, many
// sharing a name, all arrive intact, the repeated names numbered.
TEST_F(MountedDestinationTest, HundredsOfFilesArriveIntactOnALoopMountedExt4) {
    mount(Kind::Ext4);
    if (IsSkipped() || HasFatalFailure())
        return;
    constexpr int kFiles = 300;
    constexpr int kNames = 25; // each in several folders
    for (int i = 0; i < kFiles; ++i) {
        const QString path = QStringLiteral("f%1/file%2.dat").arg(i / 10).arg(i % kNames);
        list.AppendEntry(sources.writeFile(path, QByteArray::number(i).repeated(i + 1)));
    }
    const QStringList before = test::namesIn(destination->path());
    CopyReport report;
    const CopyRunResult result = copy(DuplicateRule::CounterAtEnd, report);
    EXPECT_EQ(result.copied, kFiles);
    // The first of each name under it, the others under the counter's names.
    EXPECT_EQ(report.count(CopyOutcome::Copied), kNames);
    expectPlacedIntact(report, false, false);
    EXPECT_EQ(test::namesIn(destination->path()).size(), before.size() + kFiles);
}

} // namespace
} // namespace brassmoor
