// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QDBusConnection>
#include <QList>
#include <QProcess>
#include <QString>
#include <QVariantList>

// A session bus of a test's own (Debian's dbus-daemon), so that nothing of the user's desktop
// is reached and every program the test starts has a bus without launching one. On it, when
// asked, the desktop's notification service as python3-dbusmock's notification_daemon template
// plays it, recording every call. Everything it started ends with it.
class PrivateBus
{
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;
    ~PrivateBus();

    // Starts the bus daemon; false when it could not be started.
    bool start();
    QString address() const { return m_address; }
    // The test's own connection to it.
    QDBusConnection connection() const;

    // Starts the notification service and waits until it owns its name.
    bool startNotificationService();

    struct Call
    {
        QString method;
        QVariantList arguments; // a{sv} as QVariantMap, the rest as D-Bus gives them
    };
    // Every call the notification service has had, in order.
    QList<Call> notificationCalls() const;

private:
    QProcess m_daemon;
    QProcess m_notifications;
    QString m_address;
    QString m_connectionName;
};
