#include "gui/qt_ui_service.h"
#include "support/printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// Splits the dialog's answer and joins it back the way the adding commands do.
QStringList rejoined(const QString& answer) {
    const QStringList parts = answer.split(QChar(0));
    if (parts.size() == 1)
        return parts;
    QStringList paths;
    for (qsizetype i = 1; i < parts.size(); ++i) {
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
        if (!c.chosen.isEmpty()) {
            EXPECT_EQ(rejoined(answer), c.chosen);
        }
    }
}

TEST(DialogTexts, FiltersMatchEveryNameAndCarriageReturnsBreakLines) {
    EXPECT_EQ(ToDialogFilter("All Files (*.*)|*.*|"), "All Files (*)");
    EXPECT_EQ(ToDialogFilter("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"),
              "Text Files (*.txt);;All Files (*)");
    EXPECT_EQ(ToDisplayLineBreaks("a\r\rb\r\nc"), "a\n\nb\nc");
}

// Calls `act` with the modal box once it is shown, from the box's own event loop.
void whenABoxIsShown(const std::function<void(QMessageBox&)>& act, int triesLeft = 500) {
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
            QAbstractButton* button = box.button(c.click);
            if (button)
                button->click();
            else {
                ADD_FAILURE() << "the box has no such button";
                box.reject();
            }
        });
        QtUiService service;
        EXPECT_EQ(service.showMessage(c.request), c.answer);
        EXPECT_TRUE(shown);
    }
}

} // namespace
} // namespace brassmoor
