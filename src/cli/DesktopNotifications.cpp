// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "DesktopNotifications.h"

#include "LumoraConfig.h"
#include "WatchPrinter.h"
#include "WatchSentences.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// Whether there is a session bus to ask without starting one: with neither its address nor the
// user's bus socket, the D-Bus library would launch a bus daemon of its own (through dbus-launch,
// when a display is set) that outlives the program.
bool sessionBusKnown()
{
    // A variable that is set but empty counts as unset. The address itself is not tried here; a
    // wrong one shows up in show() as a failed connection.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without the empty test, an unset variable would make this look for /bus at the file system's
    // root.
    return !runtime.isEmpty() && QFileInfo(runtime + u"/bus"_s).exists();
}

} // namespace

DesktopNotifications::DesktopNotifications(std::function<void(const QString &)> unavailable, QObject *parent)
    : QObject(parent)
    , m_unavailable(std::move(unavailable))
{ }

void DesktopNotifications::sayUnavailable(const QString &why)
{
    if (m_saidUnavailable)
        return;
    // Set before the callback runs and never cleared, so later failures stay silent even for
    // another reason, though show() keeps trying.
    m_saidUnavailable = true;
    m_unavailable(why);
}

void DesktopNotifications::show(const QString &key, const Notification &notification)
{
    // Has to come before sessionBus(), which is the call that opens the connection.
    if (!sessionBusKnown()) {
        sayUnavailable(WatchSentences::noSessionBus());
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        sayUnavailable(bus.lastError().message());
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s,
        u"/org/freedesktop/Notifications"_s, u"org.freedesktop.Notifications"_s, u"Notify"_s);
    // The notification service expects urgency as a D-Bus byte, hence the uchar; an int would
    // travel as another type.
    const QVariantMap hints{
        {u"urgency"_s, QVariant::fromValue(uchar(notification.urgency))},
        {u"desktop-entry"_s, QString::fromUtf16(LumoraConfig::DesktopEntry)},
    };
    // Order and types must match Notify's signature. Id 0 asks for a new notification and a stored
    // id replaces that one; the empty list means no actions, and -1 leaves the display time to the
    // service.
    call << u"Lumora"_s << m_ids.value(key, 0u) << u"lumora"_s << notification.summary << notification.body
         << QStringList() << hints << qint32(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key, watcher] {
        watcher->deleteLater();
        // Reading the watcher after deleteLater() works because deletion waits for the event loop.
        // A reply that does not hold a uint counts as an error too, and leaves the key's earlier
        // id in place.
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError())
            sayUnavailable(reply.error().message());
        else
            m_ids.insert(key, reply.value());
    });
}

WatchRounds::Notifier DesktopNotifications::watchNotifier(QObject *owner)
{
    // The returned function holds a plain pointer to this object, so it must not be called once
    // owner is destroyed.
    auto *notifications = new DesktopNotifications(
        [](const QString &why) { WatchPrinter::printProblem(WatchSentences::noNotifications(why)); }, owner);
    return [notifications](const QString &city, const WatchRounds::Notification &notification) {
        notifications->show(city, notification);
    };
}
