/*
 * Sends the task bar's LauncherEntry Update signal and desktop notifications over a D-Bus
 * connection, and never waits for a reply. showProgress, showCount and clear all build their
 * signal through update. notifyFinished calls Notify asynchronously; once the server returns the
 * notification's id, it stores the open-destination callback in m_actions under that id. The
 * constructor subscribes to the server's ActionInvoked and NotificationClosed signals, which run
 * that callback or drop it. Every entry point returns at once when the bus is not connected.
 */
#include "dbus_desktop_integration.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace brassmoor {

namespace {

// The notification server's interface name is the same as its service name.
const QString kNotificationsInterface = kNotificationsService;
const QString kActionKey = QStringLiteral("default"); // also what clicking the bubble picks

// counted(1, ...) gives "1 file copied" and counted(3, ...) gives "3 files copied".
QString counted(int n, const QString& one, const QString& many) {
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}

} // namespace

QString FinishedCopyText(const FinishedCopy& copy) {
    // Only the copied count chooses between singular and plural; the skipped and failed counts
    // always follow their number unchanged.
    return counted(copy.copied, QStringLiteral("file copied"), QStringLiteral("files copied")) +
           QStringLiteral(", %1 skipped, %2 failed.").arg(copy.skipped).arg(copy.failed);
}

DBusDesktopIntegration::DBusDesktopIntegration(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    // On a dead bus no signal subscriptions are made.
    if (!connected())
        return;
    m_bus.connect(kNotificationsService, kNotificationsPath, kNotificationsInterface,
                  QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kNotificationsService, kNotificationsPath, kNotificationsInterface,
                  QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void DBusDesktopIntegration::showProgress(double fraction) {
    update({{QStringLiteral("progress"), fraction}, {QStringLiteral("progress-visible"), true}});
}

void DBusDesktopIntegration::showCount(qint64 count) {
    update({{QStringLiteral("count"), count}, {QStringLiteral("count-visible"), true}});
}

void DBusDesktopIntegration::clear() {
    // Both visibility flags go off in a single Update signal.
    update({{QStringLiteral("progress-visible"), false}, {QStringLiteral("count-visible"), false}});
}

void DBusDesktopIntegration::update(const QVariantMap& properties) {
    if (!connected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(kLauncherEntryPath, kLauncherEntryInterface,
                                                     QStringLiteral("Update"));
    // The application URI tells the task bar which entry the properties belong to.
    signal << kLauncherAppUri << properties;
    m_bus.send(signal);
}

void DBusDesktopIntegration::notifyFinished(const FinishedCopy& copy,
                                            std::function<void()> openDestination) {
    if (!connected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath,
                                       kNotificationsInterface, QStringLiteral("Notify"));
    // The Notify arguments are: app name, replaces-id 0 (a new notification), icon, summary, body,
    // the actions as key/label pairs, hints, and a timeout of -1, which is the server's default.
    call << QStringLiteral("Brassmoor") << 0u << QStringLiteral("brassmoor") << kFinishedSummary
         << FinishedCopyText(copy) << QStringList{kActionKey, kOpenDestinationAction}
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("brassmoor")}} << -1;
    // The id comes back later; with no server the error answer is dropped.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, open = std::move(openDestination)](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<uint> reply = *finished;
                // A failed or error reply registers no action, so a later click on that
                // notification finds nothing to run.
                if (reply.isValid())
                    m_actions.insert(reply.value(), open);
                finished->deleteLater();
            });
}

void DBusDesktopIntegration::onActionInvoked(uint id, const QString& actionKey) {
    // Only the default key has a callback; it is paired with the "Open Destination Folder" label,
    // so both that button and a click on the bubble open the folder.
    if (actionKey != kActionKey)
        return;
    // Taken out first: the action may show a box, and the server may close
    // the notification meanwhile.
    if (std::function<void()> open = m_actions.take(id))
        open();
}

void DBusDesktopIntegration::onNotificationClosed(uint id, uint /*reason*/) {
    // Forgetting closed ids keeps m_actions from growing with every finished run.
    m_actions.remove(id);
}

} // namespace brassmoor
