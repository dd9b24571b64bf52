// The program as a whole: the built executable and the window closing.
#include "app/handler_guard.h"
#include "app/settings_store.h"
#include "form_fixture.h"
#include "platform/platform_error.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// Runs the built program offscreen, with its config home inside the temporary tree. With
// BRASSMOOR_QUIT_WHEN_SHOWN set, it must end by itself with code 0 within 60 seconds.
TEST(Executable, ReachesItsEventLoopAndQuitsCleanlyWhenItsWindowCloses) {
    test::TempTree tree;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", tree.at("config"));
    environment.insert("BRASSMOOR_QUIT_WHEN_SHOWN", "1");
    program.setProcessEnvironment(environment);
    // The child's error output goes straight to the test's own.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(BRASSMOOR_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The load ran against the settings in the given folder, and only there.
    QSettings written(tree.at("config/Velmora/Brassmoor.conf"), QSettings::IniFormat);
    // The destination saved at load ends in a slash.
    EXPECT_TRUE(written.value(kDestinationKey).toString().endsWith(u'/'));
}

// Closing the window while a guarded command pumps events must throw CommandAbandoned through that
// command.
TEST(Closing, AbandonsACommandThatLetsEventsThrough) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    form->show();
    int passes = 0;
    bool unwound = false;
    // The zero-delay timer fires inside the first pass that processes events.
    QTimer::singleShot(0, form.get(), &QWidget::close);
    RunGuarded(form->ui(), [&] {
        try {
            for (; passes < 1000; ++passes) {
                form->eventPump().processNow();
                form->eventPump().yield();
            }
        } catch (const CommandAbandoned&) {
            unwound = true;
            // Rethrown so that RunGuarded receives it. The empty message list shows that it does
            // not report the exception as a failure.
            throw;
        }
    });
    EXPECT_TRUE(unwound);
    // Fewer than 1000 passes shows the loop was cut short.
    EXPECT_LT(passes, 1000);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(setup.ui.messages().empty()); // closing is not a failure to report
}

} // namespace
} // namespace brassmoor
