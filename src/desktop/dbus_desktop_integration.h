#pragma once

#include "desktop/desktop_integration.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace brassmoor {

// The desktop file the task bar knows the program by.
inline const QString kLauncherAppUri = QStringLiteral("application://brassmoor.desktop");
inline const QString kLauncherEntryPath = QStringLiteral("/io/velmora/Brassmoor/LauncherEntry");
inline const QString kLauncherEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
inline const QString kNotificationsService = QStringLiteral("org.freedesktop.Notifications");
inline const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
inline const QString kFinishedSummary = QStringLiteral("Copying finished");
inline const QString kOpenDestinationAction = QStringLiteral("Open Destination Folder");

// "3 files copied, 1 skipped, 0 failed."
QString FinishedCopyText(const FinishedCopy& copy);

// The desktop over D-Bus: the task bar's LauncherEntry signal (read by
// Plasma, Dash to Dock and Plank) and the notification server. Calls never
// wait for an answer, so a busy or missing server cannot stall the window.
class DBusDesktopIntegration final : public QObject, public DesktopIntegration {
    Q_OBJECT

public:
    // Talks over `bus` (the session bus, or a test's); a bus that is not
    // connected makes every call do nothing.
    explicit DBusDesktopIntegration(QDBusConnection bus, QObject* parent = nullptr);

    bool connected() const override { return m_bus.isConnected(); }
    void showProgress(double fraction) override;
    void showCount(qint64 count) override;
    void clear() override;
    void notifyFinished(const FinishedCopy& copy, std::function<void()> openDestination) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void update(const QVariantMap& properties);

    QDBusConnection m_bus;
    QHash<uint, std::function<void()>> m_actions; // by notification id, while it is open
};

} // namespace brassmoor
