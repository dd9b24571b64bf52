/*
 * Tests the splash window that SplashShow builds from the first picture in the program's Splash
 * folder. The fixture keeps settings in a temporary ini through QtSettingsArea and SettingsStore,
 * and passes a FakeClock to SplashShow. The clock's duringWait callback runs while the splash
 * waits, so tests can inspect or click the window before it closes. show() reports whether a
 * splash was shown. This is checked against the stored show-again value, the folder's contents and
 * the wait count.
 */
#include "app/settings_store.h"
#include "app/splash.h"
#include "form_fixture.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

class SplashTest : public ::testing::Test {
protected:
    // Creates the Splash folder and saves a solid PNG of the given size into it.
    QString writePicture(const QString& name, QSize size) {
        tree.makeFolder("program/Splash");
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        const QString path = tree.at("program/Splash/" + name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }
    bool show() { return splash.SplashShow(programFolder, clock); }

    test::TempTree tree;
    // Members are initialised in declaration order, and each initialiser uses the members above
    // it: programFolder needs tree, and splash needs store, which needs area.
    QString programFolder = tree.makeFolder("program");
    QtSettingsArea area{tree.at("settings.ini")};
    SettingsStore store{area};
    Splash splash{store};
    test::FakeClock clock;
};

TEST_F(SplashTest, PictureIsLaidOutWithItsStripCheckBoxAndFrame) {
    writePicture("intro.png", QSize(300, 200));
    QRect geometry, check, image, lines[4];
    bool visible = false;
    // Geometry is captured during the wait, because the splash is hidden once show() returns.
    clock.duringWait = [&] {
        visible = splash.isVisible();
        geometry = splash.geometry();
        check = splash.Check1->geometry();
        image = splash.Image1->geometry();
        lines[0] = splash.Line1->geometry();
        lines[1] = splash.Line2->geometry();
        lines[2] = splash.Line3->geometry();
        lines[3] = splash.Line4->geometry();
    };
    ASSERT_TRUE(show());
    EXPECT_TRUE(visible);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(splash.windowTitle(), u"Brassmoor");
    // 300 twips below the picture; the check box 20 twips above the bottom edge.
    EXPECT_EQ(geometry.size(), QSize(300, 220));
    // The window is 20 pixels taller than the picture (200 + 20 = 220), and the image label covers
    // all of it. The check box spans y 194 to 218.
    EXPECT_EQ(image, QRect(0, 0, 300, 220));
    EXPECT_EQ(check, QRect(8, 194, 281, 25));
    // The four lines are one pixel thick, at the left, top, right (x 299) and bottom (y 219)
    // edges.
    EXPECT_EQ(lines[0], QRect(0, 0, 1, 667));
    EXPECT_EQ(lines[1], QRect(0, 0, 667, 1));
    EXPECT_EQ(lines[2], QRect(299, 0, 1, 667));
    EXPECT_EQ(lines[3], QRect(0, 219, 667, 1));
    const QRect screen = splash.screen()->geometry();
    // Centred on the screen within one pixel.
    EXPECT_LE(std::abs(geometry.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(geometry.center().y() - screen.center().y()), 1);
    EXPECT_EQ(splash.Image1->pixmap().size(), QSize(300, 200));
}

TEST_F(SplashTest, WaitsFourSecondsOfTheClock) {
    writePicture("intro.png", QSize(40, 30));
    qint64 start = -1;
    // Notes the clock at the first wait. After show() returns, 4000 ms of the fake clock have
    // passed since then.
    clock.duringWait = [&] {
        if (start < 0)
            start = clock.elapsedMs();
    };
    ASSERT_TRUE(show());
    EXPECT_EQ(clock.elapsedMs() - start, 4000);
}

TEST_F(SplashTest, ShowAgainDecidesWhetherItIsDue) {
    writePicture("intro.png", QSize(40, 30));
    // The cases run in order on one store. Missing, "0" and "yes" make the splash due; "1" and "2"
    // do not.
    const std::pair<std::optional<QString>, bool> cases[] = {
        {std::nullopt, true}, {"0", true}, {"1", false}, {"2", false}, {"yes", true}};
    for (const auto& [value, due] : cases) {
        if (value)
            area.setValue(kShowAgainKey, *value);
        // Reset so that each case counts only its own waits.
        clock.waits = 0;
        EXPECT_EQ(show(), due) << value.value_or("missing").toStdString();
        EXPECT_EQ(clock.waits > 0, due);
    }
}

TEST_F(SplashTest, NothingToShowMeansNoSplashAndNoWait) {
    EXPECT_FALSE(show()); // no Splash folder
    tree.makeFolder("program/Splash");
    EXPECT_FALSE(show()); // empty
    // An empty hidden file and a folder with a picture's name must both be passed over.
    tree.writeFile("program/Splash/.hidden.png", QByteArray());
    tree.makeFolder("program/Splash/folder.png");
    EXPECT_FALSE(show()); // hidden files and folders are not pictures to show
    // A file with a picture's name but no image data still shows nothing.
    tree.writeFile("program/Splash/notes.png", "not a picture");
    EXPECT_FALSE(show());
    EXPECT_EQ(clock.waits, 0);
    EXPECT_FALSE(splash.isVisible());
}

TEST_F(SplashTest, SkipsHiddenFilesAndFoldersForTheFirstPicture) {
    tree.makeFolder("program/Splash/sub");
    QImage hidden(10, 10, QImage::Format_RGB32);
    hidden.fill(Qt::black);
    ASSERT_TRUE(hidden.save(tree.at("program/Splash/.a.png"), "PNG"));
    writePicture("b.png", QSize(64, 48));
    // The hidden .a.png and the sub folder are passed over, leaving b.png.
    EXPECT_EQ(SplashPicturePath(programFolder), tree.at("program/Splash/b.png"));
    ASSERT_TRUE(show());
    EXPECT_EQ(splash.Image1->pixmap().size(), QSize(64, 48));
}

TEST_F(SplashTest, CheckBoxStoresItsStateAtOnce) {
    writePicture("intro.png", QSize(40, 30));
    QStringList storedAfterClicks;
    int wait = 0;
    clock.duringWait = [&] {
        // Clicks only in the first two waits. The first click stores "1" and the second stores
        // "0", each right away.
        if (++wait > 2)
            return;
        QTest::mouseClick(splash.Check1, Qt::LeftButton, {}, QPoint(5, 12));
        storedAfterClicks << store.Get(kShowAgainKey, "missing");
    };
    ASSERT_TRUE(show());
    EXPECT_EQ(storedAfterClicks, (QStringList{"1", "0"}));
    // The check box uses bold Arial.
    EXPECT_EQ(splash.Check1->font().family(), u"Arial");
    EXPECT_TRUE(splash.Check1->font().bold());
}

} // namespace
} // namespace brassmoor
