/*
 * Checks the application's small services against temporary folders and recording doubles instead
 * of the real desktop, shell or settings. Each test builds its own TempTree, RecordingShell or
 * FormSetup, so no test depends on another's state. The form tests click a button and then read
 * back what the recording UiService and shell captured, down to the exact error report text. The
 * settings tests write real INI files and read them back through a second area.
 */
#include "app/desktop_folder.h"
#include "app/settings_store.h"
#include "app/web_pages.h"
#include "app/window_placement.h"
#include "form_fixture.h"
#include "gui/qt_shell_service.h"
#include "platform/file_attributes.h"
#include "platform/platform_error.h"
#include "ui_form1.h"

#include <QTest>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

TEST(DesktopFolder, EndsInOneSeparatorAndFallsBackToHome) {
    test::TempTree tree;
    const QString desktop = tree.makeFolder("Desktop");
    const QString home = tree.path();
    EXPECT_EQ(DesktopFolderFrom(desktop, home), desktop + "/");
    EXPECT_EQ(DesktopFolderFrom(desktop + "/", home), desktop + "/");
    EXPECT_EQ(DesktopFolderFrom(tree.at("NoDesktop"), home), home + "/");
    EXPECT_EQ(DesktopFolderFrom(QString(), home), home + "/");
    // A root home comes back as "/" and not "//", because a separator is added only when one is
    // missing.
    EXPECT_EQ(DesktopFolderFrom(QString(), "/"), u"/");
    // The real desktop folder differs per machine, so only its single trailing separator is
    // checked.
    EXPECT_TRUE(GetDesktopFolder().endsWith(u'/'));
    EXPECT_FALSE(GetDesktopFolder().endsWith(u"//"));
}

TEST(FileExistsTest, TrueOnlyForReadableEntriesNamedWithoutTrailingSeparator) {
    test::TempTree tree;
    const QString file = tree.writeFile("a.txt", "x");
    const QString folder = tree.makeFolder("f");
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(folder));
    // A trailing separator makes even an existing folder count as absent.
    EXPECT_FALSE(FileExists(folder + "/"));
    EXPECT_FALSE(FileExists(tree.at("missing")));
    EXPECT_FALSE(FileExists(QString()));
}

TEST(OpenWithShellTest, WrapsTheTargetInQuotes) {
    test::RecordingShell shell;
    OpenWithShell(shell, "/home/ann/Samples");
    OpenWithShell(shell, "http://www.velmora.example/");
    // Paths and web addresses alike are recorded wrapped in double quotes.
    EXPECT_EQ(shell.opened,
              (QStringList{"\"/home/ann/Samples\"", "\"http://www.velmora.example/\""}));
}

TEST(ShellTargets, QuotedPathsAndAddressesBecomeTheRightUrls) {
    EXPECT_EQ(ShellTargetUrl("\"http://www.velmora.example/brassmoor/help/\""),
              QUrl("http://www.velmora.example/brassmoor/help/"));
    EXPECT_EQ(ShellTargetUrl("\"/opt/brassmoor/Samples\""),
              QUrl::fromLocalFile("/opt/brassmoor/Samples"));
    // An unquoted path with a space and "#" must still become a local-file URL, so "#" is not read
    // as a fragment.
    EXPECT_EQ(ShellTargetUrl("/a b/#1 c"), QUrl::fromLocalFile("/a b/#1 c"));
    // Drive-letter text must also be treated as a local path rather than parsed as a URL.
    EXPECT_EQ(ShellTargetUrl("C:\\x"), QUrl::fromLocalFile("C:\\x"));
}

TEST(HelpButton, OpensTheHelpPageQuoted) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    QTest::mouseClick(form->controls().PushButton3, Qt::LeftButton);
    EXPECT_EQ(setup.shell.opened, QStringList{"\"http://www.velmora.example/brassmoor/help/\""});
    // A successful open shows no message box at all.
    EXPECT_TRUE(setup.ui.messages().empty());
}

TEST(HelpButton, FailureIsReportedWithItsIdentity) {
    test::FormSetup setup;
    // failOpen makes the recording shell fail, so the help button's trap has to report the
    // failure.
    setup.shell.failOpen = true;
    auto form = setup.loadForm();
    QTest::mouseClick(form->controls().PushButton3, Qt::LeftButton);
    ASSERT_EQ(setup.ui.messages().size(), 1u);
    EXPECT_EQ(setup.ui.messages()[0].request.title, u"Application Error");
    // The layout follows ErrorReportText: the description, CRLF, the identity joined to "at line",
    // step label 100, CR CR, then the request line with no extra.
    EXPECT_EQ(setup.ui.messages()[0].request.text,
              u"No shell here\r\nin Tarnwick11/7/2013.Form1.PushButton3_Click at line 100\r\r"
              u"Please email screenshot of this message to support@velmora.example");
}

TEST(HomePage, OneDrawPerCallAndOnlySevenOpensIt) {
    // Each value from 1 to 100 is fed in as the draw. The draw must be asked exactly once, and
    // only 7 may launch the page.
    for (int n = 1; n <= 100; ++n) {
        test::RecordingShell shell;
        int draws = 0;
        MaybeOpenHomePage(
            [&] {
                ++draws;
                return n;
            },
            shell);
        EXPECT_EQ(draws, 1);
        EXPECT_EQ(shell.launched.size(), n == 7 ? 1 : 0) << n;
    }
    EXPECT_EQ(HomePageCommandLine(), u"explorer \"http://www.velmora.example/\"");
}

TEST(HomePage, SeededDrawCoversOneToAHundred) {
    const HomePageDraw draw = SeededHomePageDraw();
    std::vector<int> seen(101, 0);
    // 20000 draws over 100 values give about 200 per value, so seeing 1, 7 and 100 catches a range
    // that misses an end.
    for (int i = 0; i < 20000; ++i) {
        const int n = draw();
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 100);
        ++seen[n];
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[7], 0);
    EXPECT_GT(seen[100], 0);
}

TEST(SettingsStoreTest, MissingKeyGivesTheFallbackAndEmptyStaysEmpty) {
    test::TempTree tree;
    QtSettingsArea area(tree.at("s.ini"));
    SettingsStore store(area);
    // A missing key yields the fallback, but a saved empty text stays empty and is not replaced by
    // it.
    EXPECT_EQ(store.Get(kDestinationKey, "/fallback/"), u"/fallback/");
    store.Save(kDestinationKey, "");
    EXPECT_EQ(store.Get(kDestinationKey, "/fallback/"), u"");
    // Written through at once: a second reader sees each value.
    for (const QString& text : {QStringLiteral("@odd=value;#"), QStringLiteral("C:\\Temp\\"),
                                QStringLiteral(" ünïcode/ ")}) {
        // Each text holds characters an INI file treats specially (@, ;, #, backslashes, edge
        // spaces, non-ASCII), and each must come back unchanged.
        store.Save(kOptionKey, text);
        EXPECT_EQ(QtSettingsArea(tree.at("s.ini")).value(kOptionKey), text);
    }
    EXPECT_FALSE(store.writeFailed());
}

TEST(SettingsStoreTest, WriteFailureIsHandedOnOnceAndNeverThrown) {
    test::TempTree tree;
    tree.writeFile("plain-file", "x");
    // A path under a plain file can't be created, so every write through this area fails.
    QtSettingsArea area(tree.at("plain-file/s.ini"));
    // The area itself throws, and the store must swallow that.
    EXPECT_THROW(area.setValue(kOptionKey, "2"), PlatformError);
    SettingsStore store(area);
    QStringList failures;
    store.setFailureHandler([&](const QString& description) { failures << description; });
    EXPECT_NO_THROW(store.Save(kOptionKey, "2"));
    EXPECT_NO_THROW(store.Save(kDestinationKey, "/x/"));
    EXPECT_TRUE(store.writeFailed());
    // Two failing saves give one handler call: the failure is handed on only the first time, while
    // writeFailed stays set.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(u"plain-file/s.ini"));
}

TEST(StoredNumbers, TextThatIsNotAWholeNumberReadsAsZero) {
    // Only a whole number, with an optional sign and surrounding spaces, gives its value. Empty
    // text, letters, trailing junk and decimals all read as 0.
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"1", 1}, {" 2 ", 2}, {"-3", -3},
                                                 {"", 0},  {"x", 0}, {"1x", 0},  {"1.0", 0}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(StoredNumber(text), number) << text;
}

} // namespace
} // namespace brassmoor
