// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

// The desktop's tray as tests and benchmarks play it: owns org.kde.StatusNotifierWatcher on a
// bus, says a tray host is there, and records each StatusNotifierItem that registers. A program
// that makes its first tray icon while it is there shows the icon as such an item.
class StandInTrayHost : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    // Takes the watcher's name and object on `bus`; false when it could not.
    bool start(const QDBusConnection &bus);
    ~StandInTrayHost() override;

    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }
    // The connection (unique bus name) each item registered from, in order.
    QStringList senders() const { return m_senders; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &) { }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QString m_connectionName;
    QStringList m_items;
    QStringList m_senders;
};
