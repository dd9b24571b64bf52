// The real D-Bus integration, on a bus daemon of the test's own: what reaches
// the task bar and the notification server, and what the server's answer does.
#include "desktop/dbus_desktop_integration.h"
#include "support/printers.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace brassmoor {
namespace {

// A session bus for one test, so that nothing reaches the user's desktop.
class PrivateBus {
public:
    // Each failure is stored in problem instead of failing at once, and the fixture then skips its
    // tests.
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            problem = QStringLiteral("dbus-daemon is not installed");
            return;
        }
        const QString config = m_dir.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        // The configuration makes a session bus listening in the temporary folder, with EXTERNAL
        // authentication and a policy that allows sending, owning names and eavesdropping for
        // everyone.
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QStringLiteral("<busconfig><type>session</type>"
                                      "<listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                                      "<policy context=\"default\">"
                                      "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                      "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                                      "</policy></busconfig>")
                           .arg(m_dir.path())
                           .toUtf8()) < 0) {
            problem = QStringLiteral("cannot write the bus configuration");
            return;
        }
        file.close();
        // --print-address writes the bus address on standard output, and --nofork keeps the daemon
        // as this child process, so terminate in the destructor ends it.
        m_daemon.start(daemon, {"--config-file=" + config, "--print-address", "--nofork"});
        QByteArray printed;
        // Reads until a full line has arrived, waiting up to 10 seconds each time; an empty
        // address means the daemon did not start.
        while (!printed.contains('\n') && m_daemon.waitForReadyRead(10000))
            printed += m_daemon.readAllStandardOutput();
        address = QString::fromUtf8(printed).trimmed();
        if (address.isEmpty())
            problem = QStringLiteral("dbus-daemon did not start: ") +
                      QString::fromLocal8Bit(m_daemon.readAllStandardError()) +
                      m_daemon.errorString();
    }
    ~PrivateBus() {
        // Every connection made through connect() is closed before the daemon is terminated.
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    // Qt keeps connections by name, so each one gets a fresh name from a serial shared by all
    // instances; the names are kept so the destructor can close them.
    QDBusConnection connect(const QString& role) {
        static int serial = 0;
        m_names << role + QString::number(++serial);
        return QDBusConnection::connectToBus(address, m_names.back());
    }

    QString address;
    QString problem; // why there is no bus

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QStringList m_names;
};

// Types and values, so that an int where the task bar reads an int64 shows.
QString described(const QVariantMap& properties) {
    QStringList parts;
    for (auto it = properties.begin(); it != properties.end(); ++it)
        parts << it.key() + '=' + it.value().typeName() + ':' + it.value().toString();
    return parts.join(' ');
}

// The notification server's side: records Notify and answers with an id.
class FakeNotifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList calls;

public Q_SLOTS:
    // Exported as the Notify method. All arguments are recorded joined by " / ", and the returned
    // id is 40 plus the number of calls so far, so the first is 41 and the second 42.
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        calls << QStringList{appName,
                             QString::number(replacesId),
                             appIcon,
                             summary,
                             body,
                             actions.join('|'),
                             described(hints),
                             QString::number(expireTimeout)}
                     .join(" / ");
        return 40 + calls.size();
    }
};

// Whatever the task bar hears from the program.
class LauncherListener final : public QObject {
    Q_OBJECT

public:
    QStringList updates;

public Q_SLOTS:
    // Records the object path, the first argument and the property map of each Update signal.
    void Update(const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        updates << message.path() + ' ' + args.value(0).toString() + ' ' +
                       described(qdbus_cast<QVariantMap>(args.value(1)));
    }
};

class DesktopBusTest : public ::testing::Test {
protected:
    // The fake server and the Update subscription are set up on the desktop side before the
    // integration is built on the program side.
    void SetUp() override {
        if (!bus.problem.isEmpty())
            GTEST_SKIP() << bus.problem.toStdString();
        desktopSide = bus.connect(QStringLiteral("desktop"));
        ASSERT_TRUE(desktopSide.isConnected());
        ASSERT_TRUE(desktopSide.registerObject(kNotificationsPath, &server,
                                               QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktopSide.registerService(kNotificationsService));
        ASSERT_TRUE(desktopSide.connect(QString(), kLauncherEntryPath, kLauncherEntryInterface,
                                        QStringLiteral("Update"), &listener,
                                        SLOT(Update(QDBusMessage))));
        programSide = bus.connect(QStringLiteral("program"));
        ASSERT_TRUE(programSide.isConnected());
        desktop = std::make_unique<DBusDesktopIntegration>(programSide);
        sync(); // the daemon has every subscription by now
    }
    void TearDown() override { desktop.reset(); }

    // Everything either side sent so far has arrived and been handled: the
    // daemon answers each connection in order, after routing what it sent.
    void sync() {
        // These are blocking calls, and the daemon replies only after routing everything the
        // connection sent earlier, so once both return, all earlier messages have been routed.
        desktopSide.interface()->isServiceRegistered(kNotificationsService);
        programSide.interface()->isServiceRegistered(kNotificationsService);
        // Delivers what arrived to the fake server, the listener and the integration.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }

    // Sends a signal from the desktop side as the notification server would, with the id and one
    // more argument.
    void emitFromServer(const QString& name, uint id, const QVariant& second) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kNotificationsPath, kNotificationsService, name);
        signal << id << second;
        desktopSide.send(signal);
    }

    PrivateBus bus;
    FakeNotifications server;
    LauncherListener listener;
    // Placeholder connections with empty names; SetUp replaces them with connections to the
    // private bus.
    QDBusConnection desktopSide{QString()};
    QDBusConnection programSide{QString()};
    std::unique_ptr<DBusDesktopIntegration> desktop;
};

TEST_F(DesktopBusTest, TheTaskBarEntryHearsProgressCountAndTheClear) {
    // Each call is expected to give one Update, in call order; the count is over 32 bits and must
    // arrive as qlonglong.
    const QString from = kLauncherEntryPath + " application://brassmoor.desktop ";
    const std::pair<std::function<void()>, QString> calls[] = {
        {[&] { desktop->showProgress(0.25); }, "progress=double:0.25 progress-visible=bool:true"},
        {[&] { desktop->showCount(1234567890123); },
         "count=qlonglong:1234567890123 count-visible=bool:true"},
        {[&] { desktop->clear(); }, "count-visible=bool:false progress-visible=bool:false"},
    };
    QStringList expected;
    for (const auto& [call, properties] : calls) {
        call();
        expected << from + properties;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.updates.size() >= expected.size(); }, 5000));
    EXPECT_EQ(listener.updates, expected);
    EXPECT_TRUE(server.calls.isEmpty());
}

TEST_F(DesktopBusTest, AFinishedCopyIsNotifiedAndOnlyItsOwnActionOpensTheDestination) {
    int opened = 0;
    // The second callback adds 100, so running it by mistake shows up in the count at once.
    desktop->notifyFinished({3, 1, 2}, [&] { ++opened; });
    desktop->notifyFinished({1, 0, 0}, [&] { opened += 100; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.calls.size() == 2; }, 5000));
    EXPECT_EQ(
        server.calls,
        (QStringList{"Brassmoor / 0 / brassmoor / Copying finished / "
                     "3 files copied, 1 skipped, 2 failed. / "
                     "default|Open Destination Folder / desktop-entry=QString:brassmoor / -1",
                     "Brassmoor / 0 / brassmoor / Copying finished / "
                     "1 file copied, 0 skipped, 0 failed. / "
                     "default|Open Destination Folder / desktop-entry=QString:brassmoor / -1"}));
    // The ids were 41 and 42. What the server sends, and how often the first
    // notification's action has run by then.
    struct Case {
        QString signal;
        uint id;
        QVariant second;
        int opened;
    };
    // The cases share the opened counter, so each expectation depends on the rows before it.
    const Case cases[] = {
        {"ActionInvoked", 7, "default", 0}, // someone else's notification
        {"ActionInvoked", 41, "other", 0},  // an action we did not offer
        {"NotificationClosed", 42, 2u, 0},  // the second one is gone, unused
        {"ActionInvoked", 41, "default", 1},
        {"ActionInvoked", 41, "default", 1}, // a notification acts once
        {"ActionInvoked", 42, "default", 1},
    };
    // Makes sure the program side has the replies to both Notify calls, so it knows ids 41 and 42
    // before any signal is sent.
    sync();
    for (const Case& c : cases) {
        emitFromServer(c.signal, c.id, c.second);
        sync();
        EXPECT_EQ(opened, c.opened) << c.signal.toStdString() << ' ' << c.id;
    }
}

TEST(DesktopWithoutBus, DoesNothingAndSaysNothing) {
    // Connecting to a socket that does not exist gives a connection that is not connected; every
    // call on the integration must then do nothing and log nothing.
    QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus"));
    // Static because the handler must be a lambda without captures to convert to QtMessageHandler.
    static QStringList said;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { said << text; });
    bool opened = false;
    {
        // The inner scope destroys the integration before the previous handler is restored, so
        // anything logged during destruction is caught too.
        DBusDesktopIntegration desktop(none);
        EXPECT_FALSE(desktop.connected());
        desktop.showProgress(0.5);
        desktop.showCount(3);
        desktop.clear();
        desktop.notifyFinished({1, 0, 0}, [&] { opened = true; });
        // Lets any queued work run before the integration is destroyed.
        QTest::qWait(50);
    }
    qInstallMessageHandler(previous);
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
    EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
    EXPECT_FALSE(opened);
}

} // namespace
} // namespace brassmoor

#include "dbus_desktop_integration_test.moc"
