/*
 * Tests the context menu of the copy list through a scripted UI. The scripted UI records every
 * menu, table and message shown, and answers them from choices queued in advance. Before each test
 * the fixture points Text1 at a fresh "out" folder and clicks Option2. Tests then add entries, run
 * a copy with PushButton2 and pick menu items by their text. What the menu offers follows the
 * selection and the last run: Show Last Copy Report and Keep Only Entries Not Copied are enabled
 * only after a copy and only until the list changes. The preview, the report and its CSV, the two
 * remembered destination options and the shell and clipboard items are checked against the
 * temporary tree.
 */
#include "app/list_menu.h"
#include "form_fixture.h"
#include "support/listing.h"
#include "ui_form1.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// Item texts are compared exactly. The first two end in the single ellipsis character U+2026, not
// in three dots.
const QString kPreview = QStringLiteral("Preview Target Names\u2026");
const QString kReport = QStringLiteral("Show Last Copy Report\u2026");
const QString kKeep = QStringLiteral("Keep Only Entries Not Copied");
const QString kReplace = QStringLiteral("Replace Characters The Destination Does Not Allow");
const QString kSkipSame = QStringLiteral("Skip Files Whose Content Is Already There");

// The items of the last menu, each with "-" in front when disabled and its
// check mark, "[x] " or "[ ] ", where it has one.
QStringList lastMenu(const test::ScriptedUi& ui) {
    QStringList items;
    // Until a menu has been recorded, returns an empty list rather than reading back() of an empty
    // container.
    if (ui.menus().empty())
        return items;
    // For example, a disabled item whose checked holds false becomes "-[ ] " plus its text. An
    // item whose checked is empty gets no mark at all.
    for (const MenuItem& item : ui.menus().back().items)
        items << (item.enabled ? QString() : QStringLiteral("-")) +
                     (!item.checked   ? QString()
                      : *item.checked ? QStringLiteral("[x] ")
                                      : QStringLiteral("[ ] ")) +
                     item.text;
    return items;
}

// The setup member supplies the temporary tree, the scripted UI and the recorded shell. A new form
// is loaded for each test.
class ListMenuTest : public ::testing::Test {
protected:
    // Runs before every test body, so each copy targets the out folder and starts with Option2
    // chosen.
    void SetUp() override {
        form = setup.loadForm();
        destination = setup.tree.makeFolder("out");
        form->controls().Text1->setText(destination);
        QTest::mouseClick(form->controls().Option2, Qt::LeftButton, {}, QPoint(8, 8));
    }
    void add(const QString& path) { form->copyList().AppendEntry(path); }
    // The choice is queued before the event is sent, so the menu finds its answer when it pops up.
    // An empty choice picks nothing, which lets a test just read the items.
    void menu(const QString& choice = QString()) {
        setup.ui.queueMenuChoice(choice);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4), QPoint(4, 4));
        // Sent to the viewport, where a scroll area's contents receive their context menu events.
        QApplication::sendEvent(form->controls().ListView1->viewport(), &event);
    }
    // Runs the copy of the listed entries into the destination.
    void copy() { QTest::mouseClick(form->controls().PushButton2, Qt::LeftButton); }

    test::FormSetup setup;
    std::unique_ptr<Form1> form;
    QString destination;
};

// The right button, the Menu key (as the platform delivers it) and Shift+F10
// all pop the menu up; what it offers follows the selection and the last run.
TEST_F(ListMenuTest, OffersItsItemsAsTheListAndTheLastRunAllow) {
    CopyListView* view = form->controls().ListView1;
    // The window is shown and exposed first, so that mapToGlobal and the Shift+F10 key click act
    // on a real window.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    add(setup.tree.writeFile("in/a.txt", "a"));
    // The menu before any copy: only the preview of the first three items is enabled. Replace is
    // checked and skip-same is unchecked by default. With no selection, the two entry items are
    // absent.
    const QStringList idle{kPreview,          "-" + kReport,      "-" + kKeep,
                           "[x] " + kReplace, "[ ] " + kSkipSame, "Open Destination Folder"};

    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(30, 30),
                            view->mapToGlobal(QPoint(30, 30)));
    QApplication::sendEvent(view->viewport(), &right);
    EXPECT_EQ(lastMenu(setup.ui), idle);

    // A selected row adds Open Containing Folder and Copy Path at the end.
    view->selectRow(0);
    // A keyboard-reason event with null positions, the form the Menu key arrives in.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(view->viewport(), &key);
    const QStringList withEntry = idle + QStringList{"Open Containing Folder", "Copy Path"};
    EXPECT_EQ(lastMenu(setup.ui), withEntry);

    // After a copy, the report and keep items become enabled.
    copy();
    view->setFocus();
    // Shift+F10 goes to the view itself, not to its viewport, so the list's key handling has to
    // turn it into a menu.
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(lastMenu(setup.ui),
              (QStringList{kPreview, kReport, kKeep, "[x] " + kReplace, "[ ] " + kSkipSame,
                           "Open Destination Folder", "Open Containing Folder", "Copy Path"}));
    // One menu for each of the right button, the Menu key and Shift+F10.
    EXPECT_EQ(setup.ui.menus().size(), 3u);
    EXPECT_EQ(form->copyList().EntryCount(), 1) << "F10 reached the list's key handler";

    // Once the list changes, its rows are no longer the report's.
    add(setup.tree.at("in/b.txt"));
    menu();
    // Index 2 is the keep item.
    EXPECT_EQ(lastMenu(setup.ui)[2], "-" + kKeep);
}

// The replacing of characters a destination forbids is on until the user
// turns it off, and stays as the user left it.
TEST_F(ListMenuTest, TheDestinationOptionsAreCheckedItemsThatAreRemembered) {
    // Each option has its menu text, its settings key, a getter for the value in force, and the
    // stored values after each of three choices.
    const struct {
        QString item;
        QString key;
        std::function<bool()> inForce;
        QStringList stored; // after each choice of the item
    } options[] = {
        {kReplace,
         kReplaceForbiddenKey,
         [&] { return form->settingsStore().replaceForbidden(); },
         {"0", "1", "0"}},
        {kSkipSame,
         kSkipSameContentKey,
         [&] { return form->settingsStore().skipSameContent(); },
         {"1", "0", "1"}},
    };
    // The key starts unset, and each choice flips it. Replace, on by default, stores 0, 1, 0;
    // skip-same, off by default, stores 1, 0, 1.
    for (const auto& option : options) {
        // The default "unset" tells a missing key apart from a stored value.
        const auto stored = [&] { return form->settingsStore().Get(option.key, "unset"); };
        EXPECT_EQ(stored(), "unset");
        for (const QString& expected : option.stored) {
            menu(option.item);
            EXPECT_EQ(stored(), expected);
        }
        // Reopens the menu with no choice, only to read the check marks.
        menu();
        // The last stored value decides the expected mark and value in force. Replace ends at "0":
        // unchecked and false. Skip-same ends at "1": checked and true.
        const bool on = option.stored.last() == u"1";
        EXPECT_TRUE(lastMenu(setup.ui).contains((on ? "[x] " : "[ ] ") + option.item));
        EXPECT_EQ(option.inForce(), on);
    }
}

// With the option on, the preview says so and names the file already there,
// and the run through the window skips the entry as the preview said.
TEST_F(ListMenuTest, SkippingTheSameContentShowsInThePreviewAndTheRun) {
    // The option is turned on before anything is added. Both files are named r.txt and hold the
    // same content.
    menu(kSkipSame);
    add(setup.tree.writeFile("in/a/r.txt", "same"));
    add(setup.tree.writeFile("in/b/r.txt", "same"));
    menu(kPreview);
    ASSERT_EQ(setup.ui.tables().size(), 1u);
    const test::ScriptedUi::ShownTable& table = setup.ui.tables().front();
    // Section 1 is the summary's second line.
    EXPECT_EQ(table.summary.section(u'\n', 1, 1),
              "Files whose content is already there are skipped.");
    ASSERT_EQ(table.rows.size(), 2u);
    // The second entry is skipped and names the target of the first.
    EXPECT_EQ(table.rows[1].last(), "skipped: same content as r.txt");
    copy();
    // Only one r.txt reaches the destination; the duplicate is neither copied nor renamed.
    EXPECT_EQ(test::namesIn(destination), QStringList{"r.txt"});
    menu(kReport);
    // Column 3 of the report is Outcome, and it carries the same skip text as the preview.
    EXPECT_EQ(setup.ui.tables().back().rows[1][3], "skipped: same content as r.txt");
}

TEST_F(ListMenuTest, PreviewShowsTheTargetsOfTheListWithoutCopying) {
    // Two empty files share the name r.txt; gone.txt is never written.
    add(setup.tree.writeFile("in/a/r.txt"));
    add(setup.tree.writeFile("in/b/r.txt"));
    add(setup.tree.at("in/gone.txt"));
    menu(kPreview);
    ASSERT_EQ(setup.ui.tables().size(), 1u);
    const test::ScriptedUi::ShownTable& table = setup.ui.tables().front();
    EXPECT_EQ(table.title, "Preview Target Names");
    EXPECT_EQ(table.headers, (QStringList{"#", "Source", "Target", "What happens"}));
    // The destination's file system and what it limits, then the counts.
    EXPECT_TRUE(table.summary.startsWith("Destination file system: "))
        << table.summary.toStdString();
    // Everything from the second line on. Entry 1 is copied, entry 2 is renamed and entry 3 is
    // skipped, which gives counts of 1, 1 and 1.
    EXPECT_EQ(table.summary.section(u'\n', 1),
              "3 entries: 1 copied, 1 renamed, 0 numbered, 0 replace existing "
              "files, 1 skipped, 0 would fail");
    const QString out = destination + "/";
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0],
              (QStringList{"1", setup.tree.at("in/a/r.txt"), out + "r.txt", "copied"}));
    EXPECT_EQ(table.rows[1],
              (QStringList{"2", setup.tree.at("in/b/r.txt"), out + "r1.txt", "renamed"}));
    EXPECT_EQ(table.rows[2], (QStringList{"3", setup.tree.at("in/gone.txt"), out + "gone.txt",
                                          "skipped: not found"}));
    // Previewing writes nothing into the destination and shows no message.
    EXPECT_TRUE(test::namesIn(destination).isEmpty());
    EXPECT_TRUE(setup.ui.messages().empty());
}

// The report lists every entry; "Save As..." writes it as CSV, whole or not at all.
TEST_F(ListMenuTest, TheReportIsShownAndSavedAsCsv) {
    // Names with a comma and double quotes exercise CSV quoting.
    add(setup.tree.writeFile("in/a,\"b\".txt", "1"));
    add(setup.tree.writeFile("in/c/a,\"b\".txt", "2"));
    // A folder already sits where d.txt would go, so copying that entry fails with EISDIR.
    setup.tree.makeFolder("out/d.txt");
    add(setup.tree.writeFile("in/d.txt", "3"));
    copy();
    // Clears what the copy showed, so only what the report shows is counted.
    setup.ui.clear();

    const QString csv = setup.tree.at("report.csv");
    const QString folder = setup.tree.makeFolder("taken.csv");
    // The first save answer is a folder, which must fail and bring a message. The second answer is
    // report.csv. queueTableActions(2) presses Save As twice.
    setup.ui.queueSaveFile(folder);
    setup.ui.queueSaveFile(csv);
    setup.ui.queueTableActions(2);
    menu(kReport);

    ASSERT_EQ(setup.ui.tables().size(), 1u);
    const test::ScriptedUi::ShownTable& table = setup.ui.tables().front();
    EXPECT_EQ(table.title, "Last Copy Report");
    EXPECT_EQ(table.actionText, "Save As\u2026");
    EXPECT_EQ(table.headers, (QStringList{"#", "Source", "Target", "Outcome", "Details"}));
    EXPECT_EQ(table.summary, "3 entries: 1 copied, 1 renamed, 0 numbered, 0 replaced, 0 skipped, "
                             "1 failed");
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[2][3], "failed");
    // Details holds the system's text for the error.
    EXPECT_EQ(table.rows[2][4], QString::fromLocal8Bit(strerror(EISDIR)));

    // The folder: a message, and the folder as it was.
    ASSERT_EQ(setup.ui.messages().size(), 1u);
    // The message lines are separated by CRLF, and the second line is the path that could not be
    // saved.
    EXPECT_TRUE(
        setup.ui.messageTexts()[0].startsWith("The report was not saved.\r\n" + folder + "\r\n"));
    EXPECT_TRUE(test::namesIn(folder).isEmpty());
    // The tree root holds only these names, so saving leaves nothing else behind.
    EXPECT_EQ(test::namesIn(setup.tree.path()),
              (QStringList{"config", "in", "out", "program", "report.csv", "taken.csv"}));

    const QString out = destination + "/";
    // A field containing a comma or a quote is wrapped in quotes, with each inner quote doubled:
    // a,"b".txt becomes "a,""b"".txt". Row 3 needs no quotes. An empty Details leaves a trailing
    // comma, and every line ends in CRLF.
    const QString quoted = "\"" + setup.tree.at("in/a,\"\"b\"\".txt") + "\"";
    const QString expected = "#,Source,Target,Outcome,Details\r\n"
                             "1," +
                             quoted + ",\"" + out +
                             "a,\"\"b\"\".txt\",copied,\r\n"
                             "2,\"" +
                             setup.tree.at("in/c/a,\"\"b\"\".txt") + "\",\"" + out +
                             "a,\"\"b\"\"1.txt\",renamed,\r\n"
                             "3," +
                             setup.tree.at("in/d.txt") + "," + out + "d.txt,failed," +
                             QString::fromLocal8Bit(strerror(EISDIR)) + "\r\n";
    // The whole file is compared, read as UTF-8.
    EXPECT_EQ(QString::fromUtf8(test::TempTree::readFile(csv)), expected);
}

TEST_F(ListMenuTest, TheSmallerItemsActOnTheListTheShellAndTheClipboard) {
    // The middle entry is never written, so it is the only one the copy does not copy.
    add(setup.tree.writeFile("in/a.txt"));
    add(setup.tree.at("in/gone.txt"));
    add(setup.tree.writeFile("in/b.txt"));
    copy();
    menu(kKeep);
    EXPECT_EQ(form->copyList().EntryCount(), 1);
    // With a count of 1, EntryText(1) reads the single remaining entry, so the index here starts
    // at 1.
    EXPECT_EQ(form->copyList().EntryText(1), setup.tree.at("in/gone.txt"));

    menu("Open Destination Folder");
    // Row 0 is gone.txt, whose containing folder is "in".
    form->controls().ListView1->selectRow(0);
    menu("Open Containing Folder");
    // The shell receives each path wrapped in double quotes.
    EXPECT_EQ(setup.shell.opened,
              (QStringList{'"' + destination + '"', '"' + setup.tree.at("in") + '"'}));
    menu("Copy Path");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), setup.tree.at("in/gone.txt"));

    // A command that fails is reported with the menu's identity and its step.
    setup.ui.clear();
    setup.shell.failOpen = true;
    menu("Open Destination Folder");
    ASSERT_EQ(setup.ui.messageTexts().size(), 1);
    // Only the start of the message is matched: the shell's error text, then where the failing
    // command ran.
    EXPECT_TRUE(setup.ui.messageTexts()[0].startsWith(
        "No shell here\r\nin Tarnwick11/7/2013.Form1.ListView1_ContextMenu at line 170"))
        << setup.ui.messageTexts()[0].toStdString();
}

} // namespace
} // namespace brassmoor
