#include "form_fixture.h"
#include "ui_form1.h"

#include <QTest>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// The button runs the copy run with the live destination text and rule.
TEST(StartCopying, CopiesTheListWithTheLiveDestinationAndRule) {
    struct Case {
        QRadioButton* Ui::Form1::*option;
        QStringList expectedFiles;
        QByteArray reportContent;
    };
    const Case cases[] = {
        {&Ui::Form1::Option3, {"report.txt"}, "new"},
        {&Ui::Form1::Option2, {"report.txt", "report1.txt"}, "old"},
    };
    for (const Case& c : cases) {
        test::FormSetup setup;
        const QString source = setup.tree.writeFile("in/report.txt", "new");
        const QString destination = setup.tree.makeFolder("out");
        setup.tree.writeFile("out/report.txt", "old");
        auto form = setup.loadForm();
        form->copyList().AppendEntry(source);
        const Ui::Form1& ui = form->controls();
        ui.Text1->setText(destination + "/");
        QTest::mouseClick(ui.*(c.option), Qt::LeftButton, {}, QPoint(8, 8));
        QTest::mouseClick(ui.PushButton2, Qt::LeftButton);

        EXPECT_EQ(setup.ui.messageTexts(), QStringList{"Done."});
        EXPECT_EQ(QDir(destination).entryList(QDir::Files, QDir::Name), c.expectedFiles);
        EXPECT_EQ(test::TempTree::readFile(destination + "/report.txt"), c.reportContent);
        EXPECT_EQ(ui.ProgressBar1->value(), 0);
        EXPECT_NE(form->pointer(), Pointer::Busy);
    }
}

TEST(StartCopying, ProgressIsShownAtOnceAndKeptInRange) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    QProgressBar* bar = form->controls().ProgressBar1;
    const std::pair<double, int> values[] = {{0, 0}, {49.6, 50}, {100, 100}, {140, 100}, {-3, 0}};
    for (const auto& [percent, shown] : values) {
        form->progressIndicator().setProgress(percent);
        EXPECT_EQ(bar->value(), shown) << percent;
    }
}

} // namespace
} // namespace brassmoor
