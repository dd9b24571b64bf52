#include "gui/qt_ui_service.h"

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

} // namespace
} // namespace brassmoor
