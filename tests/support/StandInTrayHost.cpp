// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "StandInTrayHost.h"

#include <QDBusMessage>

using namespace Qt::StringLiterals;

namespace {

// Plays the tray's watcher on a given bus and keeps the registered items and their senders in two
// lists with matching indexes. start() remembers the connection's name, by which the destructor
// finds it again to undo both registrations.
const QString WatcherService = u"org.kde.StatusNotifierWatcher"_s;
const QString WatcherPath = u"/StatusNotifierWatcher"_s;

} // namespace

bool StandInTrayHost::start(const QDBusConnection &bus)
{
    m_connectionName = bus.name();
    QDBusConnection connection(bus);
    // The object is exported before the name is claimed, so whoever sees the name can already call
    // it.
    return connection.registerObject(WatcherPath, this,
               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                   QDBusConnection::ExportAllSignals) &&
        connection.registerService(WatcherService);
}

StandInTrayHost::~StandInTrayHost()
{
    if (m_connectionName.isEmpty())
        return;
    QDBusConnection connection(m_connectionName);
    connection.unregisterService(WatcherService);
    connection.unregisterObject(WatcherPath);
}

void StandInTrayHost::RegisterStatusNotifierItem(const QString &service)
{
    m_items << service;
    m_senders << message().service();
    emit StatusNotifierItemRegistered(service);
}
