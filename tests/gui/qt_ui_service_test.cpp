/*
 * Tests the Qt side of the UI service and its helper functions. JoinChosenFiles packs chosen paths
 * into one NUL-separated answer; it is checked against expected strings and by splitting the
 * answer back with rejoined. The message and table tests drive real modal windows. A timer
 * callback, queued before the blocking call, finds the active modal widget from inside that
 * window's own event loop, inspects it and clicks or closes it. The checks after the call then
 * test what was handed back. The callback must be queued before showMessage or showTable, because
 * those calls do not return until the window closes.
 */
#include "gui/qt_ui_service.h"
#include "support/printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// Splits the dialog's answer and joins it back the way the adding commands do.
QStringList rejoined(const QString& answer) {
    // One part means the answer is a single path, or empty, and it is returned as it stands;
    // otherwise part 0 is the common folder and each later part is a path relative to it.
    const QStringList parts = answer.split(QChar(0));
    if (parts.size() == 1)
        return parts;
    QStringList paths;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // With the folder "/", joining gives "//a.txt"; dropping one leading slash turns it into
        // "/a.txt", the path that was chosen.
        QString path = parts[0] + u'/' + parts[i];
        if (path.startsWith(u"//"))
            path.remove(0, 1);
        paths << path;
    }
    return paths;
}

TEST(JoinChosenFiles, GivesTheFolderAndNamesAndAlwaysJoinsBackToTheChosenFiles) {
    struct Case {
        QStringList chosen;
        QString answer;
    };
    const QChar nul(0);
    // The folder is cut on whole path segments: "/data2/a.txt" and "/data/b.txt" share the
    // characters "/data", yet their folder is "/".
    const Case cases[] = {
        {{}, ""},
        {{"/data/a.txt"}, "/data/a.txt"},
        {{"/data/a.txt", "/data/b c.txt"}, "/data" + QString(nul) + "a.txt" + nul + "b c.txt"},
        {{"/a.txt", "/b.txt"}, "/" + QString(nul) + "a.txt" + nul + "b.txt"},
        // Files of several folders: their common folder and the rest of each path.
        {{"/data/x/a.txt", "/data/y/a.txt"}, "/data" + QString(nul) + "x/a.txt" + nul + "y/a.txt"},
        {{"/data/a.txt", "/other/b.txt"}, "/" + QString(nul) + "data/a.txt" + nul + "other/b.txt"},
        {{"/data2/a.txt", "/data/b.txt"}, "/" + QString(nul) + "data2/a.txt" + nul + "data/b.txt"},
    };
    for (const Case& c : cases) {
        const QString answer = JoinChosenFiles(c.chosen);
        EXPECT_EQ(answer, c.answer) << c.chosen.join(u' ').toStdString();
        // An empty choice gives an empty answer, which rejoined would turn into one empty path, so
        // the round trip is checked only when files were chosen.
        if (!c.chosen.isEmpty()) {
            EXPECT_EQ(rejoined(answer), c.chosen);
        }
    }
}

TEST(DialogTexts, FiltersMatchEveryNameAndCarriageReturnsBreakLines) {
    // Only the captions are kept, with "*.*" made "*", and they are joined by ";;"; the pattern
    // halves and the trailing "|" are dropped.
    EXPECT_EQ(ToDialogFilter("All Files (*.*)|*.*|"), "All Files (*)");
    EXPECT_EQ(ToDialogFilter("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"),
              "Text Files (*.txt);;All Files (*)");
    // Each lone "\r" and each "\r\n" becomes one "\n", so "a\r\rb\r\nc" gives a blank line after a
    // and one break after b.
    EXPECT_EQ(ToDisplayLineBreaks("a\r\rb\r\nc"), "a\n\nb\nc");
}

// Calls `act` with the modal box once it is shown, from the box's own event loop.
void whenABoxIsShown(const std::function<void(QMessageBox&)>& act, int triesLeft = 500) {
    // Polls every 10 ms for up to 500 more tries, about five seconds, because the box exists only
    // once the call under test has entered its modal loop.
    QTimer::singleShot(10, [act, triesLeft] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            act(*box);
        else if (triesLeft > 0)
            whenABoxIsShown(act, triesLeft - 1);
        else {
            ADD_FAILURE() << "no modal message box was shown";
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget))
                    box->reject(); // so that the test ends here rather than hangs
            }
        }
    });
}

TEST(QtUiServiceMessages, TheRealBoxShowsPlainTextAndGivesTheButtonClicked) {
    struct Case {
        MessageRequest request;
        QMessageBox::StandardButton click;
        MessageAnswer answer;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
    };
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    // The text mixes markup-like characters with "\r\n" and lone "\r", so the box must show "<b>"
    // and "&amp;" literally while still breaking the lines.
    const Case cases[] = {
        {{"a <b>&amp; c\r\nd\re", "Question", MessageButtons::YesNo},
         QMessageBox::Yes,
         MessageAnswer::Yes,
         yesNo,
         QMessageBox::NoIcon},
        {{"a <b>&amp; c\r\nd\re", "Question", MessageButtons::YesNo},
         QMessageBox::No,
         MessageAnswer::No,
         yesNo,
         QMessageBox::NoIcon},
        {{"a <b>&amp; c\r\nd\re", "Report", MessageButtons::Ok, MessageIcon::Warning},
         QMessageBox::Ok,
         MessageAnswer::Ok,
         QMessageBox::Ok,
         QMessageBox::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.title.toStdString() + " " + std::to_string(int(c.click)));
        bool shown = false;
        whenABoxIsShown([&](QMessageBox& box) {
            shown = true;
            EXPECT_EQ(box.text(), "a <b>&amp; c\nd\ne");
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            EXPECT_EQ(box.windowTitle(), c.request.title);
            EXPECT_EQ(box.standardButtons(), c.buttons);
            EXPECT_EQ(box.icon(), c.icon);
            // The button is null when the box lacks that standard button; rejecting the box then
            // lets showMessage return so the remaining cases still run.
            QAbstractButton* button = box.button(c.click);
            if (button)
                button->click();
            else {
                ADD_FAILURE() << "the box has no such button";
                box.reject();
            }
        });
        QtUiService service;
        // Does not return until the queued callback clicks a button, so the answer compared here
        // is the one that click produced.
        EXPECT_EQ(service.showMessage(c.request), c.answer);
        // Fails if the box never reached the callback, for example when the call returned without
        // showing it.
        EXPECT_TRUE(shown);
    }
}

// The check box's state when the box closes is handed back.
TEST(QtUiServiceMessages, TheCheckBoxIsShownAndItsStateHandedBack) {
    for (const bool tick : {false, true}) {
        // Starts opposite to the state the callback will set, so the check afterwards proves the
        // value was written back rather than left alone.
        bool ticked = !tick;
        MessageRequest request{"report", "Application Error"};
        request.checkBoxText = "Do not show again";
        // The service writes the check box's final state through this pointer to the caller's
        // bool.
        request.checkBoxTicked = &ticked;
        whenABoxIsShown([&](QMessageBox& box) {
            ASSERT_NE(box.checkBox(), nullptr);
            EXPECT_EQ(box.checkBox()->text(), "Do not show again");
            box.checkBox()->setChecked(tick);
            box.button(QMessageBox::Ok)->click();
        });
        QtUiService().showMessage(request);
        EXPECT_EQ(ticked, tick);
    }
}

// The table window shows the model in its own order, sorts on a header click
// by the model's sort key, filters the search column, and runs its button.
TEST(QtUiServiceTables, TheTableSortsFiltersAndRunsItsButton) {
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({"#", "Source"});
    const QStringList sources{"/b/x", "/a/y", "/c/x"};
    for (int row = 0; row < sources.size(); ++row) {
        auto* number = new QStandardItem(QString::number(row + 1));
        // The number column sorts by its UserRole key, not its text: row one shows "1" but sorts
        // as 10, so an ascending sort puts /b/x last.
        number->setData(row == 0 ? 10 : row + 1, Qt::UserRole); // sorts numerically
        auto* source = new QStandardItem(sources[row]);
        source->setData(sources[row], Qt::UserRole);
        model.appendRow({number, source});
    }
    int pressed = 0;
    // The 1 names the Source column as the one the search box filters; the lambda counts presses
    // of the "Save As" button.
    TableRequest request{"Table", "3 rows", &model, 1, "Save As", [&] { ++pressed; }};
    QStringList shownOrder, sortedOrder, filtered;
    // Runs once, 50 ms after being queued, inside showTable's modal loop; everything it records is
    // checked after the dialog closes.
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* table = dialog->findChild<QTableView*>();
        const auto column = [&](int c) {
            QStringList texts;
            for (int row = 0; row < table->model()->rowCount(); ++row)
                texts << table->model()->index(row, c).data().toString();
            return texts;
        };
        shownOrder = column(1);
        // Sorting through the view takes the same path as a click on the header.
        table->sortByColumn(0, Qt::AscendingOrder);
        sortedOrder = column(1);
        auto* search = dialog->findChild<QLineEdit*>();
        search->setText("/x");
        // Processes events for 400 ms so the search text has been applied to the rows before they
        // are read.
        QTest::qWait(400);
        // The sorted order survives the filter: /a/y drops out, leaving /c/x then /b/x.
        filtered = column(1);
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "Save As")
                button->click();
        // Rejecting closes the dialog, so showTable returns and the checks below run.
        dialog->reject();
    });
    QtUiService().showTable(request);
    EXPECT_EQ(shownOrder, sources);
    EXPECT_EQ(sortedOrder, (QStringList{"/a/y", "/c/x", "/b/x"}));
    EXPECT_EQ(filtered, (QStringList{"/c/x", "/b/x"}));
    EXPECT_EQ(pressed, 1);
}

} // namespace
} // namespace brassmoor
