/*
 * Tests what Form1's load does at startup, using the same test::FormSetup fixture: restoring the
 * destination text and the duplicate rule from the settings store, the single random draw that may
 * launch a web page, centring the window, showing the splash before the restore, and carrying on
 * when the store cannot be written. Most tests call loadForm; the splash test calls makeForm and
 * then Form_Load, so that a hook on the fixture's clock is already in place during the splash's
 * waits. Values are put into the store with setup.store and read back with setup.stored, which
 * gives nullopt for a key never written.
 */
#include "app/desktop_folder.h"
#include "app/settings_store.h"
#include "app/splash.h"
#include "app/web_pages.h"
#include "form_fixture.h"
#include "ui_form1.h"

#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// With nothing stored, the desktop folder (which ends in a separator) fills Text1 and is written
// under kDestinationKey; Option1 is checked but kOptionKey stays unwritten.
TEST(Startup, FirstStartShowsAndStoresTheDesktopFolderWithOption1) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    const QString desktop = GetDesktopFolder();
    ASSERT_TRUE(desktop.endsWith(u'/'));
    EXPECT_EQ(form->controls().Text1->text(), desktop);
    EXPECT_TRUE(form->controls().Option1->isChecked());
    EXPECT_EQ(setup.stored(kDestinationKey), desktop);
    EXPECT_EQ(setup.stored(kOptionKey), std::nullopt); // the design's choice is not written
    EXPECT_TRUE(setup.ui.messages().empty());
}

TEST(Startup, RestoresTheStoredDestinationEvenWhenEmpty) {
    // An empty string and a text with spaces and a comma are restored exactly: the load neither
    // checks nor trims the destination, and what it writes back is the same text.
    for (const QString& destination :
         {QStringLiteral("/srv/gathered/"), QString(), QStringLiteral("  typed, not checked ")}) {
        test::FormSetup setup;
        setup.store(kDestinationKey, destination);
        auto form = setup.loadForm();
        EXPECT_EQ(form->controls().Text1->text(), destination);
        EXPECT_EQ(form->destinationText(), destination);
        EXPECT_EQ(setup.stored(kDestinationKey), destination);
    }
}

// One row per stored rule value, either missing or the raw string put under kOptionKey.
struct OptionCase {
    std::optional<QString> stored;
    int selected;                       // 1, 2 or 3
    std::optional<QString> storedAfter; // what the load leaves in the store
};

// gtest prints a parameter through this overload: the stored value in quotes, or "missing".
void PrintTo(const OptionCase& c, std::ostream* out) {
    *out << (c.stored ? '"' + c.stored->toStdString() + '"' : std::string("missing"));
}

class RuleRestore : public ::testing::TestWithParam<OptionCase> {};

TEST_P(RuleRestore, SelectsTheStoredRuleOrKeepsOption1) {
    const OptionCase& c = GetParam();
    test::FormSetup setup;
    if (c.stored)
        setup.store(kOptionKey, *c.stored);
    auto form = setup.loadForm();
    const Ui::Form1& ui = form->controls();
    EXPECT_EQ(ui.Option1->isChecked(), c.selected == 1);
    EXPECT_EQ(ui.Option2->isChecked(), c.selected == 2);
    EXPECT_EQ(ui.Option3->isChecked(), c.selected == 3);
    // The numeric value of DuplicateRule is expected to equal the option number, 1 to 3.
    EXPECT_EQ(static_cast<int>(form->duplicateRule()), c.selected);
    EXPECT_EQ(setup.stored(kOptionKey), c.storedAfter);
}

// Only "1", "2" and "3" select their own option; "0", "4", "7", "-2", "", "two" and "2x" fall back
// to Option1 and stay in the store unchanged. " 3 " is the exception: it selects Option3 and is
// stored back trimmed as "3".
INSTANTIATE_TEST_SUITE_P(
    EveryStoredValue, RuleRestore,
    ::testing::Values(OptionCase{std::nullopt, 1, std::nullopt}, OptionCase{"1", 1, "1"},
                      OptionCase{"2", 2, "2"}, OptionCase{"3", 3, "3"}, OptionCase{"0", 1, "0"},
                      OptionCase{"4", 1, "4"}, OptionCase{"7", 1, "7"}, OptionCase{"-2", 1, "-2"},
                      OptionCase{"", 1, ""}, OptionCase{"two", 1, "two"}, OptionCase{"2x", 1, "2x"},
                      OptionCase{" 3 ", 3, "3"}),
    [](const auto& info) {
        // gtest names allow only letters, digits and underscores, so every other character becomes
        // "_". For example " 3 " at index 11 gives "Stored__3__11"; the index keeps names apart
        // that would otherwise clash.
        const std::optional<QString>& stored = info.param.stored;
        QString name = stored ? QStringLiteral("Stored_") + *stored : QStringLiteral("Missing");
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString() + "_" + std::to_string(info.index);
    });

TEST(Startup, HomePageOpensOnlyOnADrawOfSeven) {
    // Each load draws exactly once; only a draw of 7 launches the shell command, and the shell's
    // other open path is never used.
    for (int draw : {1, 6, 7, 8, 100}) {
        test::FormSetup setup;
        setup.draw = draw;
        auto form = setup.loadForm();
        EXPECT_EQ(setup.draws, 1) << draw;
        EXPECT_EQ(setup.shell.launched,
                  draw == 7 ? QStringList{"explorer \"http://www.velmora.example/\""}
                            : QStringList{})
            << draw;
        EXPECT_TRUE(setup.shell.opened.isEmpty());
    }
}

TEST(Startup, WindowIsCentredOnTheScreen) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    const QRect screen = form->screen()->geometry();
    const QRect frame = form->frameGeometry();
    // One pixel of slack allows for the integer rounding of QRect::center on both rectangles.
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
}

TEST(Startup, SplashRunsBeforeTheRestoreWhileTheWindowIsHidden) {
    test::FormSetup setup;
    // A picture saved under program/Splash gives the load a splash image to show.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    setup.tree.makeFolder("program/Splash");
    ASSERT_TRUE(picture.save(setup.tree.at("program/Splash/intro.png")));
    setup.store(kDestinationKey, "/stored/");
    auto form = setup.makeForm();
    bool windowShownDuringSplash = false;
    QString destinationDuringSplash = "unset";
    // Runs on each wait of the fixture clock during the splash, recording whether the window was
    // visible and what Text1 held at that moment.
    setup.clock.duringWait = [&] {
        windowShownDuringSplash |= form->isVisible();
        destinationDuringSplash = form->controls().Text1->text();
    };
    form->Form_Load();
    EXPECT_GT(setup.clock.waits, 0);
    EXPECT_FALSE(windowShownDuringSplash);
    // Text1 is still empty during the splash, so the stored destination is restored only after it.
    EXPECT_EQ(destinationDuringSplash, u"");
    EXPECT_EQ(form->controls().Text1->text(), u"/stored/");
    EXPECT_FALSE(form->splash().isVisible());
}

TEST(Startup, UnwritableStoreLeavesTheWindowWorkingAndSaysSoOnce) {
    test::FormSetup setup;
    // A plain file at "blocker" stops the settings folder from being created, so every write to
    // the store fails.
    setup.tree.writeFile("blocker", "a file where the settings folder should be");
    setup.settings = std::make_unique<QtSettingsArea>(setup.tree.at("blocker/settings.ini"));
    auto form = setup.loadForm();
    const Ui::Form1& ui = form->controls();
    EXPECT_EQ(ui.Text1->text(), GetDesktopFolder());
    // Edits made after the failed writes still take effect in the form.
    ui.Text1->setText("/typed/");
    ui.Option3->click();
    EXPECT_EQ(form->destinationText(), u"/typed/");
    EXPECT_EQ(form->duplicateRule(), DuplicateRule::Overwrite);
    // Several writes fail here (at startup, on the text change, on the option change), yet only
    // one message is shown.
    ASSERT_EQ(setup.ui.messages().size(), 1u);
    EXPECT_TRUE(
        setup.ui.messages()[0].request.text.startsWith(u"Your settings cannot be saved:\r\n"));
    EXPECT_TRUE(setup.ui.messages()[0].request.text.contains(u"blocker/settings.ini"));
}

} // namespace
} // namespace brassmoor
