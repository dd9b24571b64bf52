/*
 * Tests the copy-start button of Form1 through its generated controls, using test::FormSetup for a
 * temporary file tree, a scripted message UI and a fresh form. Each test builds its own setup,
 * loads the form, fills the copy list, then clicks or calls into the form and checks the messages,
 * the destination folder, the progress bar and the pointer state. The stop test reaches into a
 * running copy with a zero-delay timer queued before the blocking click, so the timer fires only
 * when the run lets events through. Paint and cursor changes are counted by EventCounter, an event
 * filter that counts and never consumes events.
 */
#include "engine/copy_run.h"
#include "form_fixture.h"
#include "ui_form1.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// The button runs the copy run with the live destination text and rule.
TEST(StartCopying, CopiesTheListWithTheLiveDestinationAndRule) {
    // Each case picks a radio button through a pointer to a member of Ui::Form1, so one loop body
    // clicks a different rule per case.
    struct Case {
        QRadioButton* Ui::Form1::*option;
        QStringList expectedFiles;
        QByteArray reportContent;
    };
    // The destination already holds report.txt with "old". Option3 is expected to replace it with
    // "new" and leave one file; Option2 keeps "old" and adds report1.txt beside it.
    const Case cases[] = {
        {&Ui::Form1::Option3, {"report.txt"}, "new"},
        {&Ui::Form1::Option2, {"report.txt", "report1.txt"}, "old"},
    };
    for (const Case& c : cases) {
        // A new setup for each case, so files and stored settings from the previous case cannot
        // affect the next one.
        test::FormSetup setup;
        const QString source = setup.tree.writeFile("in/report.txt", "new");
        const QString destination = setup.tree.makeFolder("out");
        setup.tree.writeFile("out/report.txt", "old");
        auto form = setup.loadForm();
        form->copyList().AppendEntry(source);
        const Ui::Form1& ui = form->controls();
        // The destination is typed with a trailing separator, yet the checks below find the copies
        // directly inside the folder.
        ui.Text1->setText(destination + "/");
        QTest::mouseClick(ui.*(c.option), Qt::LeftButton, {}, QPoint(8, 8));
        // The checks right after this click read the run's results, so the click returns only once
        // the run has ended.
        QTest::mouseClick(ui.PushButton2, Qt::LeftButton);

        EXPECT_EQ(setup.ui.messageTexts(), QStringList{"Done."});
        EXPECT_EQ(QDir(destination).entryList(QDir::Files, QDir::Name), c.expectedFiles);
        EXPECT_EQ(test::TempTree::readFile(destination + "/report.txt"), c.reportContent);
        // A finished run leaves the bar back at zero and the pointer not busy.
        EXPECT_EQ(ui.ProgressBar1->value(), 0);
        EXPECT_NE(form->pointer(), Pointer::Busy);
    }
}

// During a run the button reads "Stop Copying" and it and Esc are the only
// input taken: the run stops with the entries not reached left uncopied, the
// other controls never saw their clicks, and the window is idle again after.
TEST(StartCopying, StopOrEscEndsTheRunAndNothingElseTakesInput) {
    // The two ways of stopping: a second click on the same button, or Esc on the list view.
    const std::function<void(Form1&)> stops[] = {
        [](Form1& form) { QTest::mouseClick(form.controls().PushButton2, Qt::LeftButton); },
        [](Form1& form) { QTest::keyClick(form.controls().ListView1, Qt::Key_Escape); },
    };
    for (const auto& stop : stops) {
        test::FormSetup setup;
        const QString destination = setup.tree.makeFolder("out");
        auto form = setup.loadForm();
        form->show();
        const Ui::Form1& ui = form->controls();
        ui.Text1->setText(destination);
        // Many entries, so that the run is still going when the queued timer fires; the test then
        // expects fewer than all of them copied.
        constexpr int kEntries = 300;
        for (int i = 0; i < kEntries; ++i)
            form->copyList().AppendEntry(
                setup.tree.writeFile(QStringLiteral("in/%1.txt").arg(i), "x"));
        QString captionDuring;
        Qt::CursorShape stopCursor = Qt::BlankCursor;
        QTest::qWait(20); // so that the run's first chance lets events through
        // Queued before the blocking click below, so it can only run once the copy run processes
        // events, that is, in the middle of the run.
        QTimer::singleShot(0, form.get(), [&] {
            captionDuring = ui.PushButton2->text();
            stopCursor = ui.PushButton2->cursor().shape();
            QTest::mouseClick(ui.PushButton6, Qt::LeftButton); // would clear the list
            QTest::keyClick(ui.Text1, Qt::Key_A);              // would change the destination
            stop(*form);
        });
        QTest::mouseClick(ui.PushButton2, Qt::LeftButton);

        EXPECT_EQ(captionDuring, "Stop Copying");
        EXPECT_EQ(stopCursor, Qt::ArrowCursor); // the rest of the window shows the busy one
        // The files in the destination are the copies actually made, and the stop message must
        // name exactly that count out of kEntries.
        const int copied = int(QDir(destination).entryList(QDir::Files).size());
        EXPECT_LT(copied, kEntries);
        EXPECT_EQ(setup.ui.messageTexts(), QStringList{StoppedMessage(copied, kEntries)});
        // A stop leaves every entry in the list, including those not reached.
        EXPECT_EQ(form->copyList().EntryCount(), kEntries);
        EXPECT_EQ(ui.Text1->text(), destination);
        EXPECT_EQ(ui.PushButton2->text(), "Start Copying");
        EXPECT_EQ(ui.ProgressBar1->value(), 0);
        EXPECT_FALSE(ui.ProgressBar1->isTextVisible());
        EXPECT_EQ(form->pointer(), Pointer::Default);
        EXPECT_EQ(form->stoppable(), nullptr);
    }
}

// Counts the events of one type that reach a widget.
class EventCounter final : public QObject {
public:
    // Qt removes an event filter when the filter object is destroyed, so the counter may go out of
    // scope before the widget.
    EventCounter(QWidget* widget, QEvent::Type type)
        : m_type(type) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds 1 for a matching type and 0 otherwise; returning false lets the
        // event still reach the widget.
        count += event->type() == m_type;
        return false;
    }
    int count = 0;

private:
    QEvent::Type m_type;
};

TEST(StartCopying, ProgressIsPaintedAtOnceWhenItsWholePercentChangesOnly) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    form->show();
    // An unexposed window gets no Paint events at all, which would make every "painted"
    // expectation false.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QProgressBar* bar = form->controls().ProgressBar1;
    EventCounter paints(bar, QEvent::Paint);
    // value set, value shown, whether the bar is painted for it
    const std::tuple<double, int, bool> values[] = {
        {0, 0, false},    {0.4, 0, false},   {49.6, 50, true}, {50.2, 50, false},
        {100, 100, true}, {140, 100, false}, {-3, 0, true},
    };
    for (const auto& [percent, shown, painted] : values) {
        // Nothing processes events between setProgress and the check, so the paint must be
        // delivered during the call itself.
        const int before = paints.count;
        form->progressIndicator().setProgress(percent);
        EXPECT_EQ(bar->value(), shown) << percent;
        EXPECT_EQ(paints.count > before, painted) << percent;
    }
}

TEST(StartCopying, SettingThePointerItAlreadyHasChangesNoCursor) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    EventCounter cursorChanges(form->controls().PushButton2, QEvent::CursorChange);
    // The rows depend on their order: each expectation compares with the pointer left by the row
    // before, and the first Busy is expected to change the cursor.
    const std::pair<Pointer, bool> settings[] = {{Pointer::Busy, true},
                                                 {Pointer::Busy, false},
                                                 {Pointer::Default, true},
                                                 {Pointer::Default, false},
                                                 {Pointer::Custom, true}};
    for (const auto& [pointer, changes] : settings) {
        const int before = cursorChanges.count;
        form->pointerControl().setPointer(pointer);
        EXPECT_EQ(form->pointer(), pointer);
        EXPECT_EQ(cursorChanges.count > before, changes) << int(pointer);
    }
}

} // namespace
} // namespace brassmoor
