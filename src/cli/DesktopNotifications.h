// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "WatchRounds.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

// The desktop's notifications: org.freedesktop.Notifications on the session bus. Each key (a
// city) has one notification at a time: a new one replaces the key's earlier one, so that
// nothing stacks. No bus or no service is an ordinary case (a bare window manager, ssh): nothing
// is shown, and `unavailable` hears of it once.
class DesktopNotifications : public QObject
{
public:
    using Notification = WatchRounds::Notification;

    explicit DesktopNotifications(
        std::function<void(const QString &why)> unavailable, QObject *parent = nullptr);

    void show(const QString &key, const Notification &notification);

    // A watch's notifier: its crossings of the level shown by notifications owned by `owner`, in
    // place of the city's earlier one; no service said once on stderr.
    static WatchRounds::Notifier watchNotifier(QObject *owner);

private:
    void sayUnavailable(const QString &why);

    std::function<void(const QString &)> m_unavailable;
    bool m_saidUnavailable = false;
    QHash<QString, uint> m_ids; // the service's id of each key's last notification
};
