#include "engine/copy_run.h"
#include "report/error_report.h"
#include "support/doubles.h"
#include "support/printers.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// Fails when the run puts the bar back to 0 at its end (step 186).
class Progress final : public ProgressIndicator {
public:
    void setProgress(double percent) override {
        if (failReset && percent == 0)
            throw PlatformError(QStringLiteral("No bar"));
    }
    void setProgressText(const QString&) override {}
    bool failReset = false;
};

// "box 172" for an error report at step 172, the text for any other message.
QStringList shown(const test::ScriptedUi& ui) {
    static const QRegularExpression line(QStringLiteral("at line (\\d+)"));
    QStringList messages;
    for (const test::ScriptedUi::Shown& s : ui.messages()) {
        if (s.request.title != kErrorReportTitle) {
            messages << s.request.text;
            continue;
        }
        EXPECT_EQ(s.request.icon, MessageIcon::Warning);
        EXPECT_EQ(s.request.buttons, MessageButtons::Ok);
        EXPECT_EQ(s.request.checkBoxText, "Do not show further failures of this run");
        messages << "box " + line.match(s.request.text).captured(1);
    }
    return messages;
}

// Every error report box of a run offers to hold back the rest; once ticked,
// the later failures while entries are copied go into the report alone and one
// message counts them. Failures after the last entry are shown all the same,
// as the report has no row for them.
TEST(HeldBackFailures, TickingTheBoxHoldsBackTheRestOfTheEntries) {
    const QString listed = QStringLiteral(" \"Show Last Copy Report\u2026\" lists them.");
    const struct {
        std::vector<bool> ticks;
        bool failBusy;
        QStringList messages;
        QString detailsOfCopied; // the entry that was copied
    } cases[] = {
        {{}, false, {"box 172", "box 172", "box 172", "Done."}, ""},
        {{true}, false, {"box 172", "Done.", "2 further failures were not shown." + listed}, ""},
        {{false, true},
         false,
         {"box 172", "box 172", "Done.", "1 further failure was not shown." + listed},
         ""},
        // Ticked at the busy pointer before the first entry: every pointer and
        // copy failure of the entries is held back, the end's progress is not.
        {{true},
         true,
         {"box 110", "Done.", "7 further failures were not shown." + listed, "box 186"},
         "No hourglass (at line 126)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messages.join(" | ").toStdString());
        test::TempTree tree;
        CopyListModel list;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            list.AppendEntry(tree.writeFile(QStringLiteral("in/") + name, "new"));
            if (name[0] != 'c')
                tree.makeFolder(QStringLiteral("out/") + name); // in the way
        }
        test::ScriptedUi ui;
        for (bool tick : c.ticks)
            ui.queueTick(tick);
        test::RecordingPointer pointer;
        pointer.failBusy = c.failBusy;
        Progress progress;
        progress.failReset = c.failBusy;
        test::ScriptedPump pump;
        CopyReport report;
        const CopyRunResult result = RunCopy(
            list, tree.at("out"), [] { return DuplicateRule::Overwrite; },
            {ui, pointer, progress, pump}, &report);

        EXPECT_EQ(result.failed, 3);
        EXPECT_EQ(result.copied, 1);
        EXPECT_EQ(report.count(CopyOutcome::Failed), 3);
        for (int row : {0, 1, 3})
            EXPECT_TRUE(report.failure(row).startsWith(QString::fromLocal8Bit(strerror(EISDIR))))
                << row;
        EXPECT_EQ(report.failure(2), c.detailsOfCopied);
        EXPECT_EQ(shown(ui), c.messages);
    }
}

} // namespace
} // namespace brassmoor
