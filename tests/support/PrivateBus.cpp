// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Runs a private D-Bus daemon and, on request, a mock notification service as child processes, and
// reads back the calls that service recorded. start() has to succeed first: it sets the address
// handed to the service's environment and the name under which connection() finds the open
// connection again. notificationCalls() queries the mock over that same connection. The destructor
// closes the connection first, then ends the service, and the daemon last.
const QString NotificationService = u"org.freedesktop.Notifications"_s;
const QString NotificationPath = u"/org/freedesktop/Notifications"_s;

// A D-Bus value as Qt hands it over: dictionaries (the hints) made plain maps.
QVariant plain(const QVariant &value)
{
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() == QDBusArgument::MapType)
        return qdbus_cast<QVariantMap>(argument);
    if (argument.currentSignature() == u"as"_s)
        return qdbus_cast<QStringList>(argument);
    // Other marshalled types, such as structures, stay a QDBusArgument for the caller to unpack.
    return value;
}

void stopProcess(QProcess &process)
{
    // Also covers a process that was never started, as when a test asked for no notification
    // service.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

PrivateBus::~PrivateBus()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    stopProcess(m_notifications);
    stopProcess(m_daemon);
}

bool PrivateBus::start()
{
    m_daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    if (!m_daemon.waitForStarted())
        return false;
    QByteArray out;
    // The address line may arrive in pieces, so output is gathered up to the newline. The 5
    // seconds bound each wait, not the whole loop; a timeout or the daemon's exit ends it with
    // whatever has come.
    while (!out.contains('\n') && m_daemon.waitForReadyRead(5000))
        out += m_daemon.readAllStandardOutput();
    m_address = QString::fromUtf8(out).trimmed();
    if (m_address.isEmpty())
        return false;
    // connectToBus() returns the existing connection when a name is already in use, so a fresh
    // UUID keeps several buses in one process apart.
    m_connectionName = u"private-bus-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return QDBusConnection::connectToBus(m_address, m_connectionName).isConnected();
}

QDBusConnection PrivateBus::connection() const
{
    return QDBusConnection(m_connectionName);
}

bool PrivateBus::startNotificationService()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces any inherited address, so the mock claims its name on this daemon and not on the
    // desktop's bus.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
    m_notifications.setProcessEnvironment(environment);
    m_notifications.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's own Python, where its python3-dbusmock is installed.
    m_notifications.start(
        u"/usr/bin/python3"_s, {u"-m"_s, u"dbusmock"_s, u"--template"_s, u"notification_daemon"_s});
    if (!m_notifications.waitForStarted())
        return false;
    QDBusConnectionInterface *bus = connection().interface();
    const QDeadlineTimer deadline(10000);
    while (!bus->isServiceRegistered(NotificationService).value()) {
        if (deadline.hasExpired() || m_notifications.state() == QProcess::NotRunning)
            return false;
        // QProcess needs events processed to notice that the child has exited, which the state
        // check above relies on. The sleep keeps the loop from spinning when no events are
        // pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

QList<PrivateBus::Call> PrivateBus::notificationCalls() const
{
    const QDBusMessage reply = connection().call(QDBusMessage::createMethodCall(
        NotificationService, NotificationPath, u"org.freedesktop.DBus.Mock"_s, u"GetCalls"_s));
    QList<Call> calls;
    // A failed call gives the same empty list as a service that was never called.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return calls;
    // a(tsav): when, the method, its arguments.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Call call;
        quint64 when = 0;
        list.beginStructure();
        // Values come out strictly in signature order, so the time has to be read to reach the
        // method name, though it is not kept.
        list >> when >> call.method;
        list.beginArray();
        while (!list.atEnd()) {
            QDBusVariant argument;
            list >> argument;
            call.arguments.append(plain(argument.variant()));
        }
        list.endArray();
        list.endStructure();
        calls.append(call);
    }
    list.endArray();
    return calls;
}
