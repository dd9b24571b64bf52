#include "app/copy_list_view.h"
#include "form_fixture.h"
#include "report/handler_identities.h"
#include "support/copy_list_entries.h"
#include "ui_form1.h"

#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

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

    void click(QPushButton* Ui::Form1::*button) {
        QTest::mouseClick(form->controls().*button, Qt::LeftButton);
    }

    // Drags the data over the list and drops it there, as a file manager does.
    // Returns whether the list accepted the drag.
    bool dragAndDrop(QMimeData& data, Qt::DropActions proposed = Qt::CopyAction | Qt::MoveAction) {
        QWidget* target = view->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, proposed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, proposed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), proposed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction); // a drop never moves the files
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }

    void select(int position) { view->setCurrentIndex(form->copyList().index(position - 1)); }

    test::FormSetup setup;
    std::unique_ptr<Form1> form;
    CopyListView* view = nullptr;
};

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

    view->clearSelection();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(entries(form->copyList()), QStringList{"e"});
}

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
