// Copying ahead on worker threads must change nothing but the time a run
// takes: generated lists under every rule give the same destination and the
// same messages with the workers as without them, in every way a destination
// may place copies.
#include "engine/copy_report.h"
#include "engine/copy_run.h"
#include "engine/result_tables.h"
#include "support/printers.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brassmoor {
namespace {

// Lays out one generated case below `root` and returns its copy list, the
// same for every root given the same seed.
QStringList makeCase(test::TempTree& tree, const QString& root, quint32 seed) {
    QRandomGenerator random(seed);
    static const char* const names[] = {"a.txt", "a",      "b.tar.gz", ".hidden", "c.txt",
                                        "x.txt", "ro.txt", "pipe",     "d.txt"};
    const QString dest = root + "/dest/";
    tree.makeFolder(root.mid(tree.path().size() + 1) + "/dest");
    tree.makeFolder(root.mid(tree.path().size() + 1) + "/dest/x.txt"); // a folder in the way
    const QString readOnly =
        tree.writeFile(root.mid(tree.path().size() + 1) + "/dest/ro.txt", "old");
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    const QString inside =
        tree.writeFile(root.mid(tree.path().size() + 1) + "/dest/d.txt", "in dest");
    QStringList list;
    const int entries = random.bounded(20, 60);
    for (int i = 0; i < entries; ++i) {
        const QString name = QString::fromLatin1(names[random.bounded(int(std::size(names)))]);
        const QString relative = root.mid(tree.path().size() + 1) +
                                 QStringLiteral("/src/f%1/").arg(random.bounded(5)) + name;
        const int kind = random.bounded(10);
        if (kind == 0) {
            list << root + "/missing/" + name;
        } else if (kind == 1) {
            list << inside; // a source inside the destination
        } else if (name == u"pipe") {
            list << (QFile::exists(root + "/" + relative.section('/', 1))
                         ? root + "/" + relative.section('/', 1)
                         : tree.makeFifo(relative));
        } else {
            QByteArray bytes(random.bounded(1, 3000), Qt::Uninitialized);
            for (char& byte : bytes)
                byte = char(random.bounded(256));
            list << tree.writeFile(relative, bytes);
            // Bits a usual umask would strip, too, so both ways must set them.
            static const mode_t modes[] = {0644, 0600, 0757, 0666};
            ::chmod(QFile::encodeName(list.last()).constData(),
                    modes[random.bounded(int(std::size(modes)))]);
        }
    }
    return list;
}

// Every name in the folder with its bytes and permission bits; the names that
// rule 1 makes from the folder's own path are given without it.
QStringList destinationState(const QString& folder, const QString& root) {
    const QString rootInNames = root.mid(1).replace(u'/', u'_');
    QStringList state;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        state << it.fileName().replace(rootInNames, "ROOT") +
                     QStringLiteral(" %1 ").arg(st.st_mode, 0, 8) +
                     (S_ISREG(st.st_mode)
                          ? QString::fromLatin1(test::TempTree::readFile(path).toHex())
                          : QString());
    }
    state.sort();
    return state;
}

struct RunRecord {
    QStringList messages;
    QStringList destination;
    QString counts;
    QString report;
};

// Part-way through the run (at the eighth entry, whatever the workers are
// doing), rewrites the sources of the later entries and removes one, as
// another program could: copies made ahead of them are stale by then.
class ChangingProgress final : public ProgressIndicator {
public:
    explicit ChangingProgress(QStringList sources)
        : m_sources(std::move(sources)) {}
    void setProgress(double) override {
        if (++m_calls != 8)
            return;
        for (int i = 8; i < m_sources.size(); ++i) {
            struct stat st {};
            QFile file(m_sources.at(i));
            if (!m_sources.at(i).contains("/src/") ||
                ::stat(QFile::encodeName(file.fileName()).constData(), &st) != 0 ||
                !S_ISREG(st.st_mode) || !file.open(QIODevice::ReadWrite))
                continue;
            QByteArray bytes = file.readAll();
            std::reverse(bytes.begin(), bytes.end());
            file.seek(0);
            file.write(bytes + "!");
        }
        QFile::remove(m_sources.last());
    }
    void setProgressText(const QString&) override {}

private:
    QStringList m_sources;
    int m_calls = 0;
};

RunRecord runCase(test::TempTree& tree, const QString& root, quint32 seed, DuplicateRule rule,
                  const CopyRunOptions& options) {
    CopyListModel list;
    const QStringList sources = makeCase(tree, root, seed);
    list.AppendEntries(sources);
    test::ScriptedUi ui;
    HeldPointer pointer;
    ChangingProgress progress(sources);
    NoEventPump pump;
    CopyReport report;
    const CopyRunResult result = RunCopy(
        list, root + "/dest/", [rule] { return rule; }, {ui, pointer, progress, pump}, &report,
        options);
    RunRecord record;
    for (const auto& shown : ui.messages())
        record.messages << shown.request.title + ": " +
                               QString(shown.request.text).replace(root, "ROOT");
    record.destination = destinationState(root + "/dest", root);
    record.report = QString::fromUtf8(CopyReportCsv(report))
                        .replace(root, "ROOT")
                        .replace(root.mid(1).replace(u'/', u'_'), "ROOT");
    record.counts = QStringLiteral("%1 %2 %3 %4")
                        .arg(result.copied)
                        .arg(result.skipped)
                        .arg(result.failed)
                        .arg(result.counter);
    return record;
}

TEST(CopyAhead, GivesExactlyTheRunOfOneFileAfterAnother) {
    test::TempTree tree;
    int compared = 0;
    for (quint32 seed = 1; seed <= 12; ++seed) {
        for (DuplicateRule rule : {DuplicateRule::RenameFromPath, DuplicateRule::CounterAtEnd,
                                   DuplicateRule::Overwrite}) {
            const QString tag = QStringLiteral("%1-%2").arg(seed).arg(int(rule));
            // Copied one after another in the best way, and ahead in each way
            // a destination may allow, in turn.
            const auto way = PlacementWay(seed % 4);
            const RunRecord alone =
                runCase(tree, tree.at("alone-" + tag), seed, rule, {.workers = 0});
            const RunRecord ahead = runCase(tree, tree.at("ahead-" + tag), seed, rule,
                                            {.workers = 3, .placementWay = way});
            EXPECT_EQ(ahead.messages.join('\n').toStdString(),
                      alone.messages.join('\n').toStdString())
                << tag.toStdString();
            EXPECT_EQ(ahead.destination.join('\n').toStdString(),
                      alone.destination.join('\n').toStdString())
                << tag.toStdString() << " placed by way " << int(way);
            EXPECT_EQ(ahead.counts, alone.counts) << tag.toStdString();
            EXPECT_EQ(ahead.report.toStdString(), alone.report.toStdString()) << tag.toStdString();
            compared += int(alone.destination.size());
        }
    }
    EXPECT_GT(compared, 300); // the cases really copied things
}

} // namespace
} // namespace brassmoor
