// What the window tells the desktop: task-bar progress or a count during long
// commands, and a notification when a copy run ends out of sight.
#include "desktop/desktop_doubles.h"
#include "form_fixture.h"
#include "ui_form1.h"

#include <QTest>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// The fixture's window, with a clock and a desktop of the test's own.
std::unique_ptr<Form1> makeForm(test::FormSetup& setup, test::SteppingClock& clock,
                                test::RecordingDesktop& desktop) {
    // Built field by field instead of through loadForm, so that the test's own clock and desktop
    // double replace the fixture's.
    Form1Services services;
    services.settings = setup.settings.get();
    services.ui = &setup.ui;
    services.shell = &setup.shell;
    services.clock = &clock;
    services.desktop = &desktop;
    // A draw of 0 is never 7, so no home page is launched while the window loads.
    services.homePageDraw = [] { return 0; };
    services.programFolder = setup.programFolder;
    return std::make_unique<Form1>(std::move(services));
}

QStringList withoutNotifications(QStringList events) {
    // Notifications are dropped so that the first test compares only progress, count and clear
    // events.
    events.removeIf([](const QString& event) { return event.startsWith("notify"); });
    return events;
}

TEST(DesktopWindow, ALongCommandShowsProgressOrCountThenClearsAndAShortOneNothing) {
    struct Case {
        const char* name;
        std::function<void(test::FormSetup&, Form1&)> run;
        QString kind; // what a long run shows
    };
    // Each case pairs a command with the kind of event its long run shows: the copy reports a
    // fraction, and the others a running count of entries.
    const Case cases[] = {
        {"copy run",
         [](test::FormSetup& setup, Form1& form) {
             // Three entries, so a finished copy ends at progress 1.00.
             for (const char* name : {"in/a.txt", "in/b.txt", "in/c.txt"})
                 form.copyList().AppendEntry(setup.tree.writeFile(name, "x"));
             form.controls().Text1->setText(setup.tree.makeFolder("out"));
             QTest::mouseClick(form.controls().PushButton2, Qt::LeftButton);
         },
         "progress"},
        {"folder add",
         [](test::FormSetup& setup, Form1& form) {
             for (const char* name : {"tree/a.txt", "tree/sub/b.txt", "tree/sub/deeper/c.txt"})
                 setup.tree.writeFile(name);
             // The queued folder answers the folder picker that PushButton4 opens.
             setup.ui.queueFolder(setup.tree.at("tree"));
             QTest::mouseClick(form.controls().PushButton4, Qt::LeftButton);
         },
         "count"},
        {"drop",
         [](test::FormSetup& setup, Form1& form) {
             for (const char* name : {"tree/a.txt", "tree/sub/b.txt", "tree/sub/deeper/c.txt"})
                 setup.tree.writeFile(name);
             // The drop handler is called directly with the tree's path instead of through a drag.
             form.ListView1_OLEDragDrop({setup.tree.at("tree")});
         },
         "count"},
        {"list load",
         [](test::FormSetup& setup, Form1& form) {
             // Three CRLF-separated lines, so the load ends at count 3.
             setup.ui.queueOpenFiles(setup.tree.writeFile("paths.txt", "x\r\ny\r\nz"));
             QTest::mouseClick(form.controls().PushButton8, Qt::LeftButton);
         },
         "count"},
    };
    for (const Case& c : cases) {
        // Each reading of the clock a second later, or never later at all.
        for (const qint64 perReading : {qint64(1000), qint64(0)}) {
            test::FormSetup setup;
            test::SteppingClock clock;
            test::RecordingDesktop desktop;
            auto form = makeForm(setup, clock, desktop);
            clock.perReading = perReading;
            c.run(setup, *form);
            const QStringList shown = withoutNotifications(desktop.events);
            // With a clock that never advances, no command counts as long, so nothing at all is
            // shown, not even a clear.
            if (perReading == 0) {
                EXPECT_EQ(shown, QStringList{}) << c.name;
                continue;
            }
            // At least one value and then the clear.
            ASSERT_GE(shown.size(), 2) << c.name;
            // The last value before the clear is the command's last: all of
            // the list, or the last entry.
            const QString last = c.kind == "progress" ? "progress 1.00" : "count 3";
            EXPECT_EQ(shown.mid(shown.size() - 2), (QStringList{last, "clear"})) << c.name;
            // Every event before the final clear must be of the case's own kind.
            for (const QString& event : shown.first(shown.size() - 1))
                EXPECT_TRUE(event.startsWith(c.kind)) << c.name << ": " << event.toStdString();
            // The clear comes exactly once, so nothing is shown again after it.
            EXPECT_EQ(shown.count("clear"), 1) << c.name;
        }
    }
}

TEST(DesktopWindow, ACopyRunEndingOutOfSightIsNotifiedBeforeDoneAndItsActionOpensTheFolder) {
    struct Case {
        bool active;
        bool connected;
        bool notified;
    };
    // Only an inactive window on a connected desktop is notified. An active window, or a desktop
    // that is not connected, gets nothing.
    const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        test::FormSetup setup;
        test::SteppingClock clock;
        test::RecordingDesktop desktop;
        desktop.isConnected = c.connected;
        auto form = makeForm(setup, clock, desktop);
        test::TempTree& tree = setup.tree;
        const QString destination = tree.makeFolder("out");
        // The destination of blocked.txt is made a folder, so that copy fails while good.txt
        // copies and missing.txt does not exist.
        tree.writeFile("out/blocked.txt/inside"); // a folder where the copy goes: it fails
        form->copyList().AppendEntries({tree.writeFile("in/good.txt"), tree.at("in/missing.txt"),
                                        tree.writeFile("in/blocked.txt")});
        form->controls().Text1->setText(destination);
        form->controls().Option3->setChecked(true);
        if (c.active) {
            // Waiting until the window is really active keeps the run from starting before the
            // activation lands.
            form->show();
            QApplication::setActiveWindow(form.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        }
        QStringList shownBeforeNotify;
        // The callback takes a snapshot of the message texts at notification time, to show where
        // the notification falls among the message boxes.
        desktop.onNotify = [&] { shownBeforeNotify = setup.ui.messageTexts(); };

        QTest::mouseClick(form->controls().PushButton2, Qt::LeftButton);

        EXPECT_EQ(setup.ui.messageTexts().size(), 2); // the failure's report, then "Done."
        EXPECT_EQ(setup.ui.messageTexts().back(), "Done.");
        if (!c.notified) {
            EXPECT_EQ(desktop.events, QStringList{}) << c.active << c.connected;
            continue;
        }
        // The run records no progress events, only the single notification.
        EXPECT_EQ(desktop.events, QStringList{"notify 1 1 1"});
        EXPECT_EQ(shownBeforeNotify.size(), 1); // the report only: "Done." is still to come
        ASSERT_TRUE(desktop.openDestination);
        // The notification's action is only stored, and nothing is opened until it is invoked.
        EXPECT_TRUE(setup.shell.opened.isEmpty());
        // Changing the field afterwards checks that the action opens the finished run's folder,
        // not the field's current text.
        form->controls().Text1->setText(tree.at("elsewhere"));
        desktop.openDestination();
        // The folder is opened quoted, like any other shell target.
        EXPECT_EQ(setup.shell.opened, QStringList{'"' + destination + '"'});
    }
}

} // namespace
} // namespace brassmoor
