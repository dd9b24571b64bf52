// The copy list tells assistive technology how many entries it holds.
#include "form_fixture.h"
#include "ui_form1.h"

#include <QAccessible>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// Returns the Description text of the widget's accessibility interface.
QString descriptionOf(QWidget* widget) {
    QCoreApplication::processEvents(); // the count is told once events run
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

// Each expectation depends on the steps before it, because the same list is changed in turn and
// checked after every change.
TEST(CopyListDescription, FollowsEveryChangeOfTheEntries) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    CopyListModel& list = form->copyList();
    QWidget* view = form->controls().ListView1;
    EXPECT_EQ(descriptionOf(view), u"No files to copy");

    // Each pair holds a change to the list and the description expected after it. Counts build up:
    // 1, then 1 + 11 = 12, then 12 - 1 = 11, then 11 + 1000 = 1011, then cleared to none. Only a
    // count of one uses the singular "file".
    const std::pair<std::function<void()>, const char*> steps[] = {
        {[&] { list.AppendEntry(QStringLiteral("/a/one.txt")); }, "1 file to copy"},
        {[&] {
             for (int i = 0; i < 11; ++i)
                 list.AppendEntry(QStringLiteral("/a/%1.txt").arg(i));
         },
         "12 files to copy"},
        {[&] { list.RemoveEntry(1); }, "11 files to copy"},
        {[&] { list.AppendEntries(QList<QString>(1000, QStringLiteral("/b/c"))); },
         "1011 files to copy"},
        {[&] { list.ClearEntries(); }, "No files to copy"},
    };
    for (const auto& [step, expected] : steps) {
        step();
        EXPECT_EQ(descriptionOf(view), QString::fromLatin1(expected));
    }
}

} // namespace
} // namespace brassmoor
