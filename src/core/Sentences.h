// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

// Every sentence a lookup's outcome can show the user, in the status bar, on stderr and in the
// JSON record: what the search page gave, what Open-Meteo and the national stations' platform
// answered, why the network or a plugin gave them no answer, and the short reasons a model reading gives for
// itself. Each is made from named values in one arg() call, so that a city typed with "%1" in it
// stays as typed. Which sentence an outcome gets is decided beside the outcome (LookupResult,
// OpenMeteoClient, StationsClient, StationsSource, the HTTP plugin, the plugin loader); the words are here.
namespace Sentences {

// A lookup.
QString loading(QStringView city); // 正在查询北京…
QString reading(QStringView city, qint64 index, QStringView levelWords, QStringView advice);
QString levelWords(int grade, QStringView name); // 2级 良
// A model's reading: the index and its level, in brief where it came from (and why), the advice.
QString modelReading(
    QStringView city, qint64 index, QStringView levelWords, QStringView source, QStringView advice);
// Where a stations' reading came from, in brief: their number, and the distance they lie within
// for a district that is no city of the feed; with a reason why the page gave none.
QString stationsMean(int stations); // 国控站点 12 个均值
QString stationsMeanWithin(int stations, int km);
QString stationsWithReason(QStringView reason);
// A model's estimate with a reason why the page gave none.
QString estimateWithReason(QStringView estimate, QStringView reason);
QString engineMissing(); // 无法加载浏览器引擎。
QString noSecondSource(); // 没有第二个数据来源。

// The search page.
QString searchBlocked(QStringView city);
QString searchTimedOut(qint64 seconds);
QString searchHttpError(int status, QStringView city);
QString searchNoFigure(QStringView city); // the index's label without a figure (空气质量指数：暂无)
QString searchNoReading(QStringView city);
QString searchCertificate(QStringView host);
QString searchNameNotResolved(QStringView host);
QString searchRefused(QStringView host);
QString searchConnectionClosed(QStringView host);
QString searchConnectionTimedOut(QStringView host);
QString searchOffline(QStringView host);
QString searchUnsafePort(QStringView host);
QString searchNoPage(QStringView host);
QString searchOtherError(QStringView host, int code);
// Why the search page gave no reading, in brief, after a model's reading.
QString searchNoReadingReason();
QString searchNoFigureReason();
QString searchHttpErrorReason(int status);
QString searchUnreachableReason();
QString searchTimedOutReason();
QString searchBlockedReason();

// Open-Meteo.
QString openMeteoUnusable(QStringView why);
QString openMeteoTooLarge();
QString openMeteoError(int status, QStringView reason);
QString openMeteoError(int status);
QString openMeteoError(QStringView reason);
QString openMeteoUnreachable(QStringView reason);
QString openMeteoNoSuchPlace(QStringView city);
QString openMeteoPlaceUnreadable(QStringView reason);
QString openMeteoAirUnreadable(QStringView reason);
QString openMeteoTimedOut(qint64 seconds);

// The national stations' platform, and a district's place found through Open-Meteo's geocoding.
QString stationsUnusable(QStringView why);
QString stationsTooLarge();
QString stationsError(int status);
QString stationsUnreachable(QStringView reason);
QString stationsUnreadable(QStringView reason);
QString stationsTimedOut(qint64 seconds);
QString stationsStale(const QDateTime &hour, qint64 hours); // 国控站点平台的数据停在 5月1日 14:00…
QString stationsNoValues(QStringView city);
QString stationsNoPlace(QStringView city, QStringView why);
QString stationsPlaceNotFound(QStringView city);
QString stationsNotListed(QStringView city);
QString stationsNoneNearby(QStringView city, double km);
QString stationsNoValuesNearby(QStringView city);

// Why a plugin the lookup needs could not be loaded, inside "无法使用 Open-Meteo：%1" and the like:
// which one (the engine, the network module, or the program's desktop part: the window, the tray,
// the search page's runs and the notifications), where it was looked for, what the loader said.
QString engineModule(); // 浏览器引擎
QString networkModule(); // 网络模块
QString desktopModule(); // 桌面模块
QString pluginNotFound(QStringView kind, QStringView fileName, const QStringList &lookedIn);
QString pluginUnloadable(QStringView kind, QStringView path, QStringView why);
QString pluginNotOurs(QStringView fileName, QStringView kind);

// Why an HTTP request got no answer, in a few words, inside a service's "无法连接…（%1）。".
QString networkHostNotFound(QStringView host); // 找不到服务器 example.com
QString networkRefused(QStringView host);
QString networkConnectionClosed(QStringView host);
QString networkTimedOut(QStringView host);
QString networkCertificate(QStringView host);
QString networkProxyUnreachable();
QString networkProxyLogin();
QString networkDown();
QString networkOtherError(int code);

} // namespace Sentences
