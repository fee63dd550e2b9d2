// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringView>

// The watch's and the tray's own words (`--watch`, `--tray`): a notification's body, a round
// that did not finish, a desktop without notifications or a tray, and the tray's menu and
// tooltip. Each is made from named values in one arg() call, so that a city typed with "%2" in it
// stays as typed. A lookup's own sentences are the core's (Sentences.h), a notification's summary
// NotifyPolicy's.
namespace WatchSentences {

// A notification's body: the advice, then where the reading came from and for which hour.
QString notificationBody(QStringView advice, QStringView source);
QString fromModel(QStringView estimate, QStringView hour); // 来源：模型估算，14:00
QString fromSearchPage(QStringView searchHost, QStringView hour);

// A round that did not finish, and why.
QString roundFailed(int round, QStringView why, QStringView nextHour);
QString lookupCrashed();
QString lookupExited(int exitCode);

// A desktop without notifications or without a tray.
QString noNotifications(QStringView why);
QString noSessionBus();
QString noTray(QStringView city);
QString noTrayNotifying(int level);

// The tray's menu, and its tooltip when the last round gave no reading.
QString refreshNow();
QString trend();
QString openLumora();
QString quit();
QString staleReading(QStringView message, QStringView readAt, QStringView failure);

} // namespace WatchSentences
