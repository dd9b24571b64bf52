/*
 * Tests the list commands through a shown Form1: adding files, folder contents, a list file and
 * samples; pruning and clearing; removing the selected entry; row geometry, keys and scrolling
 * over 1000 rows; drag and drop; and stopping or closing the window during a folder walk. The
 * fixture loads and shows the form in SetUp. Each test queues dialog answers on setup.ui before
 * clicking, and reads the results from the form's copy list, pointer and the messages shown.
 */
#include "app/copy_list_view.h"
#include "form_fixture.h"
#include "report/handler_identities.h"
#include "support/copy_list_entries.h"
#include "ui_form1.h"

#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <numeric>

namespace brassmoor {
namespace {

using test::entries;

class ListCommandsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = setup.loadForm();
        form->show();
        view = form->controls().ListView1;
    }

    // Takes a pointer to a member of Ui::Form1, so tests name a button as &Ui::Form1::PushButton1.
    void click(QPushButton* Ui::Form1::*button) {
        QTest::mouseClick(form->controls().*button, Qt::LeftButton);
    }

    // Drags the data over the list and drops it there, as a file manager does.
    // Returns whether the list accepted the drag.
    bool dragAndDrop(QMimeData& data, Qt::DropActions proposed = Qt::CopyAction | Qt::MoveAction) {
        // The events are sent to the list's viewport, the widget that receives drags in an item
        // view.
        QWidget* target = view->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, proposed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, proposed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        // A refused move means the list would not accept the drop, so no drop event is sent.
        if (!move.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), proposed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        // Even when Move is also offered, the accepted drop must end as a copy.
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction); // a drop never moves the files
        // Lets any work queued by the drop finish before the test reads the list.
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }

    // Positions count from 1, like selectedEntry; model rows count from 0.
    void select(int position) { view->setCurrentIndex(form->copyList().index(position - 1)); }

    test::FormSetup setup;
    std::unique_ptr<Form1> form;
    CopyListView* view = nullptr;
};

// The entries follow the click order. The folder adds a.txt but not ~a.tmp, and "x\r\ny\n" gives
// "x", "y" and an empty last entry. The samples add their one file, and only the samples button
// shows a message.
TEST_F(ListCommandsWindowTest, EveryButtonFillsTheListItsOwnWay) {
    test::TempTree& tree = setup.tree;
    const QString chosen = tree.writeFile("pick/one.txt");
    tree.writeFile("folder/a.txt");
    tree.writeFile("folder/~a.tmp");
    const QString listFile = tree.writeFile("paths.txt", "x\r\ny\n");
    tree.writeFile("program/Samples/sample3/s.txt");

    setup.ui.queueOpenFiles(chosen);
    click(&Ui::Form1::PushButton1);
    setup.ui.queueFolder(tree.at("folder"));
    click(&Ui::Form1::PushButton4);
    setup.ui.queueOpenFiles(listFile);
    click(&Ui::Form1::PushButton8);
    click(&Ui::Form1::PushButton5);

    EXPECT_EQ(entries(form->copyList()),
              (QStringList{chosen, tree.at("folder/a.txt"), "x", "y", "",
                           setup.programFolder + "/Samples/sample3/s.txt"}));
    EXPECT_EQ(view->model()->rowCount(), 6);
    EXPECT_EQ(form->pointer(), Pointer::Default);
    // Only the samples' question was shown.
    EXPECT_EQ(setup.ui.messages().size(), 1u);
}

// ".txt" also removes "/C.TXT", so the match ignores case; the pointer ends as Arrow after
// pruning.
TEST_F(ListCommandsWindowTest, PruningButtonsAskThenRemoveAndClearEmptiesTheList) {
    form->copyList().AppendEntries({"/a.txt", "/b.doc", "/C.TXT", "/d.doc"});
    setup.ui.queueInput(".txt");
    click(&Ui::Form1::PushButton17);
    EXPECT_EQ(entries(form->copyList()), (QStringList{"/b.doc", "/d.doc"}));
    EXPECT_EQ(form->pointer(), Pointer::Arrow);
    setup.ui.queueInput("b.");
    click(&Ui::Form1::PushButton11);
    EXPECT_EQ(entries(form->copyList()), QStringList{"/b.doc"});
    EXPECT_EQ(setup.ui.inputPrompts(),
              (QStringList{"Remove entries containing: ", "Remove entries not containing: "}));
    click(&Ui::Form1::PushButton6);
    EXPECT_EQ(form->copyList().EntryCount(), 0);
    EXPECT_TRUE(setup.ui.messages().empty());
}

// After the double-click removes "b", three Delete presses (with Shift, with nothing or with Ctrl)
// each remove position 1, leaving "e". Backspace, period and Insert remove nothing.
TEST_F(ListCommandsWindowTest, DoubleClickAndDeleteWithAnyModifierRemoveTheSelectedEntry) {
    form->copyList().AppendEntries({"a", "b", "c", "d", "e"});
    QApplication::processEvents();
    select(2);
    const QPoint row = view->visualRect(form->copyList().index(1)).center();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(entries(form->copyList()), (QStringList{"a", "c", "d", "e"}));

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool removes;
    };
    const Key keys[] = {
        {Qt::Key_Backspace, {}, false}, {Qt::Key_Period, {}, false},
        {Qt::Key_Insert, {}, false},    {Qt::Key_Delete, Qt::ShiftModifier, true},
        {Qt::Key_Delete, {}, true},     {Qt::Key_Delete, Qt::ControlModifier, true},
    };
    for (const Key& k : keys) {
        select(1);
        const int before = form->copyList().EntryCount();
        QTest::keyClick(view, k.key, k.modifiers);
        EXPECT_EQ(form->copyList().EntryCount(), before - (k.removes ? 1 : 0)) << k.key;
    }
    EXPECT_EQ(entries(form->copyList()), QStringList{"e"});

    // With no selection, Delete removes nothing.
    view->clearSelection();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(entries(form->copyList()), QStringList{"e"});
}

// The rows' geometry comes from their count alone; the row header keeps
// nothing. Every row shown must be found where it is drawn, keys and clicks
// must reach the row they mean, and removals must shrink the scroll range.
TEST_F(ListCommandsWindowTest, RowsAreFoundWhereTheyAreDrawnAtEveryScrollPosition) {
    QStringList texts;
    for (int i = 0; i < 1000; ++i)
        texts << QString::number(i);
    form->copyList().AppendEntries(texts);
    QApplication::processEvents();
    EXPECT_EQ(view->verticalHeader()->count(), 0);
    // page counts the rows that fit whole; a scroll maximum of 1000 - page means the bar scrolls
    // one row per step.
    const int height = view->uniformRowHeight();
    const int page = view->viewport()->height() / height;
    ASSERT_GE(page, 2);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 1000 - page);

    const auto row = [&](int r) { return form->copyList().index(r); };
    const auto shown = [&](int r) {
        return view->viewport()->rect().contains(view->visualRect(row(r)));
    };
    // 2000 is past the end and is clamped, so first is read back from the scroll bar.
    for (const int top : {0, 1, 17, 500, 1000 - page, 2000}) {
        view->verticalScrollBar()->setValue(top);
        const int first = view->verticalScrollBar()->value();
        for (int r = first; r < first + page; ++r) {
            const QRect rect = view->visualRect(row(r));
            EXPECT_EQ(rect.top(), (r - first) * height) << top;
            EXPECT_EQ(rect.height(), height);
            EXPECT_EQ(view->indexAt(rect.center()), row(r)) << top << " " << r;
        }
        // A point just above the viewport must hit no row.
        EXPECT_FALSE(view->indexAt(QPoint(5, -1)).isValid());
    }

    struct Step {
        Qt::Key key;
        int from, to;
    };
    // Up from 0 and Down from 999 stay put; PageDown and PageUp move by page rows; End and Home
    // reach the last and first rows.
    const Step steps[] = {
        {Qt::Key_Down, 5, 6},
        {Qt::Key_Up, 5, 4},
        {Qt::Key_Up, 0, 0},
        {Qt::Key_PageDown, 5, 5 + page},
        {Qt::Key_PageUp, 500, 500 - page},
        {Qt::Key_End, 3, 999},
        {Qt::Key_Home, 700, 0},
        {Qt::Key_Down, 999, 999},
    };
    for (const Step& step : steps) {
        view->setCurrentIndex(row(step.from));
        QTest::keyClick(view, step.key);
        EXPECT_EQ(view->currentIndex(), row(step.to)) << step.key << " from " << step.from;
        EXPECT_TRUE(shown(step.to)) << step.key << " from " << step.from;
        // selectedEntry counts from 1, so it is one more than the row.
        EXPECT_EQ(view->selectedEntry(), step.to + 1);
    }

    view->scrollTo(row(600), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(view->verticalScrollBar()->value(), 600);
    // With row 600 at the top, a click on row 602 selects entry 603.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row(602)).center());
    EXPECT_EQ(view->selectedEntry(), 603);

    // Removes positions 4 through 1000, leaving the first three entries and nothing to scroll.
    std::vector<int> positions(997);
    std::iota(positions.begin(), positions.end(), 4);
    form->copyList().RemoveEntries(positions);
    QApplication::processEvents();
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(shown(2));
    EXPECT_EQ(view->indexAt(view->visualRect(row(2)).center()), row(2));
}

// The folder URL with a trailing "/" is walked into its subfolder, and "~" files inside it are
// skipped. The dropped "~loose.txt" is still added, and the web URL is ignored without a message.
TEST_F(ListCommandsWindowTest, DroppedFilesAndFoldersAreAddedInTheDroppedOrder) {
    test::TempTree& tree = setup.tree;
    tree.writeFile("A/a1.txt");
    tree.writeFile("A/~skip.txt");
    tree.writeFile("A/sub/a2.txt");
    const QString loose = tree.writeFile("~loose.txt");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(tree.at("A") + "/"), QUrl::fromLocalFile(loose),
                  QUrl("https://example.org/page")});
    EXPECT_TRUE(dragAndDrop(data));
    EXPECT_EQ(entries(form->copyList()),
              (QStringList{tree.at("A/a1.txt"), tree.at("A/sub/a2.txt"), loose}));
    EXPECT_TRUE(setup.ui.messages().empty());
}

// Plain text, a web URL and a move-only offer of a real file are all refused.
TEST_F(ListCommandsWindowTest, DataWithoutFilesCannotBeDropped) {
    QMimeData text;
    text.setText("just some text");
    EXPECT_FALSE(dragAndDrop(text));
    QMimeData web;
    web.setUrls({QUrl("https://example.org/")});
    EXPECT_FALSE(dragAndDrop(web));
    // A source that could only move the files away is refused too.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(setup.tree.writeFile("f.txt"))});
    EXPECT_FALSE(dragAndDrop(files, Qt::MoveAction));
    EXPECT_EQ(form->copyList().EntryCount(), 0);
}

// "gone" does not exist. The file before it stays in the list, and one message names the drop
// handler.
TEST_F(ListCommandsWindowTest, ADropFailureIsReportedAndWhatCameBeforeStays) {
    const QString file = setup.tree.writeFile("f.txt");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(setup.tree.at("gone"))});
    EXPECT_TRUE(dragAndDrop(data));
    EXPECT_EQ(entries(form->copyList()), QStringList{file});
    ASSERT_EQ(setup.ui.messages().size(), 1u);
    EXPECT_TRUE(setup.ui.messageTexts().first().contains(handler_identity::ListView1_OLEDragDrop +
                                                         "at line 100"));
}

// Its own button or Esc stops a walk: what was added stays, nothing is said,
// and the button starts a new walk again afterwards.
TEST_F(ListCommandsWindowTest, TheStartingButtonOrEscStopsAWalkQuietly) {
    // Four hundred nested folders make the walk long enough to be stopped partway.
    for (int i = 0; i < 400; ++i)
        setup.tree.writeFile(QStringLiteral("big/f%1/g/a.txt").arg(i));
    const std::function<void()> stops[] = {
        [&] { click(&Ui::Form1::PushButton4); },
        [&] { QTest::keyClick(view, Qt::Key_Escape); },
    };
    for (const auto& stop : stops) {
        form->copyList().ClearEntries();
        setup.ui.queueFolder(setup.tree.at("big"));
        QTest::qWait(20); // long enough that the walk's first yield lets events through
        // The stop is queued and only runs when the walk started by the next click lets events
        // through.
        QTimer::singleShot(0, form.get(), stop);
        click(&Ui::Form1::PushButton4);
        EXPECT_LT(form->copyList().EntryCount(), 400);
        EXPECT_TRUE(setup.ui.messages().empty());
        EXPECT_EQ(form->pointer(), Pointer::Default);
        // After a stop, no walk is left to be stopped.
        EXPECT_EQ(form->stoppable(), nullptr);
    }
    // A walk that nothing interrupts adds all 400 files.
    setup.ui.queueFolder(setup.tree.at("big"));
    click(&Ui::Form1::PushButton4);
    EXPECT_EQ(form->copyList().EntryCount(), 400);
}

// The window is closed from a queued call while the walk runs. The click returns after exactly one
// close, the window is hidden, fewer than 400 files were added and no message is shown.
TEST_F(ListCommandsWindowTest, ClosingTheWindowDuringAWalkEndsTheCommandQuietly) {
    for (int i = 0; i < 400; ++i)
        setup.tree.writeFile(QStringLiteral("big/f%1/g/a.txt").arg(i));
    setup.ui.queueFolder(setup.tree.at("big"));
    QTest::qWait(20); // long enough that the walk's first yield lets events through
    int closes = 0;
    // The user closes the window at the walk's first chance to let events through.
    QTimer::singleShot(0, form.get(), [&] {
        ++closes;
        form->close();
    });
    click(&Ui::Form1::PushButton4);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_LT(form->copyList().EntryCount(), 400);
    EXPECT_TRUE(setup.ui.messages().empty());
}

} // namespace
} // namespace brassmoor
