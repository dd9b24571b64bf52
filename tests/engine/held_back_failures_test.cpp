#include "engine/copy_run.h"
#include "report/error_report.h"
#include "support/doubles.h"
#include "support/printers.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace brassmoor {
namespace {

class NoProgress final : public ProgressIndicator {
public:
    void setProgress(double) override {}
};

// Every error report box of a run offers to hold back the rest; once ticked,
// the later failures go into the report alone and one message counts them.
TEST(HeldBackFailures, TickingTheBoxHoldsBackTheRestOfTheRun) {
    const struct {
        std::vector<bool> ticks;
        int boxes;
        QString afterDone;
    } cases[] = {
        {{}, 3, {}},
        {{true},
         1,
         "2 further failures were not shown. \"Show Last Copy Report\u2026\" lists them."},
        {{false, true},
         2,
         "1 further failure was not shown. \"Show Last Copy Report\u2026\" lists them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boxes);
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
        NoProgress progress;
        test::ScriptedPump pump;
        CopyReport report;
        const CopyRunResult result = RunCopy(
            list, tree.at("out"), [] { return DuplicateRule::Overwrite; }, ui, pointer, progress,
            pump, {}, &report);

        EXPECT_EQ(result.failed, 3);
        EXPECT_EQ(result.copied, 1);
        EXPECT_EQ(report.count(CopyOutcome::Failed), 3);
        for (int row : {0, 1, 3})
            EXPECT_FALSE(report.failure(row).isEmpty()) << row;
        ASSERT_EQ(int(ui.messages().size()), c.boxes + 1 + !c.afterDone.isEmpty());
        for (int box = 0; box < c.boxes; ++box) {
            const MessageRequest& shown = ui.messages()[size_t(box)].request;
            EXPECT_EQ(shown.title, kErrorReportTitle);
            EXPECT_EQ(shown.icon, MessageIcon::Warning);
            EXPECT_EQ(shown.buttons, MessageButtons::Ok);
            EXPECT_EQ(shown.checkBoxText, "Do not show further failures of this run");
        }
        EXPECT_EQ(ui.messageTexts()[c.boxes], "Done.");
        if (!c.afterDone.isEmpty()) {
            EXPECT_EQ(ui.messageTexts().back(), c.afterDone);
        }
    }
}

} // namespace
} // namespace brassmoor
