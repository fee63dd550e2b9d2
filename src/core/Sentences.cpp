// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Sentences.h"

using namespace Qt::StringLiterals;

namespace Sentences {

// Builds each sentence from a fixed Chinese pattern and the caller's values, and keeps no state,
// so calls may come in any order. Some results are whole sentences with their own full stop;
// others are fragments that go into another function's pattern, such as levelWords() into
// reading(), or a network reason into stationsUnreachable(). When editing a pattern, keep its
// punctuation in step with the text that fills it, or full stops double or vanish. Functions with
// several values pass them to one arg() call, numbers first turned into strings.
QString loading(QStringView city)
{
    return u"正在查询%1…"_s.arg(city);
}

// The pattern puts a full stop after the advice, so `advice` comes without one. With 北京, 75, "2级
// 良" and advice X the result is "北京：75，2级 良。X。".
QString reading(QStringView city, qint64 index, QStringView levelWords, QStringView advice)
{
    return u"%1：%2，%3。%4。"_s.arg(city, QString::number(index), levelWords, advice);
}

QString levelWords(int grade, QStringView name)
{
    return u"%1级 %2"_s.arg(QString::number(grade), name);
}

// `source` stands inside the brackets, so it has to be a fragment without a full stop, such as
// what stationsMean() or estimateWithReason() returns.
QString modelReading(
    QStringView city, qint64 index, QStringView levelWords, QStringView source, QStringView advice)
{
    return u"%1：%2，%3（%4）。%5。"_s.arg(city, QString::number(index), levelWords, source, advice);
}

QString stationsMean(int stations)
{
    return u"国控站点 %1 个均值"_s.arg(stations);
}

QString stationsMeanWithin(int stations, int km)
{
    return u"国控站点 %1 个，%2 km 内均值"_s.arg(QString::number(stations), QString::number(km));
}

// Takes one of the short search reasons: with searchTimedOutReason() it gives "国控站点；搜索网站超时", ready
// for the brackets of modelReading().
QString stationsWithReason(QStringView reason)
{
    return u"国控站点；%1"_s.arg(reason);
}

QString estimateWithReason(QStringView estimate, QStringView reason)
{
    return u"%1；%2"_s.arg(estimate, reason);
}

QString engineMissing()
{
    return u"无法加载浏览器引擎。"_s;
}

QString noSecondSource()
{
    return u"没有第二个数据来源。"_s;
}

QString searchBlocked(QStringView city)
{
    return u"搜索网站要求人机验证，没有给出%1的结果。"_s.arg(city);
}

QString searchTimedOut(qint64 seconds)
{
    return u"查询超时（%1 秒）。"_s.arg(seconds);
}

QString searchHttpError(int status, QStringView city)
{
    // The status becomes a string first because the arg() that fills several places at once takes
    // strings.
    return u"搜索网站返回错误 %1，没有给出%2的结果。"_s.arg(QString::number(status), city);
}

QString searchNoFigure(QStringView city)
{
    return u"搜索结果中%1的空气质量指数没有数值。"_s.arg(city);
}

QString searchNoReading(QStringView city)
{
    return u"没有在搜索结果中找到%1的空气质量指数。"_s.arg(city);
}

QString searchCertificate(QStringView host)
{
    return u"搜索网站 %1 的证书有问题，已停止连接。"_s.arg(host);
}

QString searchNameNotResolved(QStringView host)
{
    return u"找不到搜索网站 %1（域名无法解析）。"_s.arg(host);
}

QString searchRefused(QStringView host)
{
    return u"搜索网站 %1 拒绝了连接。"_s.arg(host);
}

QString searchConnectionClosed(QStringView host)
{
    return u"与搜索网站 %1 的连接中断了。"_s.arg(host);
}

QString searchConnectionTimedOut(QStringView host)
{
    return u"连接搜索网站 %1 超时。"_s.arg(host);
}

QString searchOffline(QStringView host)
{
    return u"无法连接搜索网站 %1，请检查网络。"_s.arg(host);
}

QString searchUnsafePort(QStringView host)
{
    return u"搜索网站 %1 的端口留给其他协议，浏览器引擎拒绝访问。"_s.arg(host);
}

QString searchNoPage(QStringView host)
{
    return u"搜索网站 %1 没有返回页面。"_s.arg(host);
}

QString searchOtherError(QStringView host, int code)
{
    // QString::number() matters here: a bare int as the second argument would be taken as the
    // field width of the first, and %2 would stay in the sentence.
    return u"无法打开搜索网站 %1 的页面（错误 %2）。"_s.arg(host, QString::number(code));
}

// This and the other search reasons below have no full stop and name no city, since they follow
// "；" inside a longer line.
QString searchNoReadingReason()
{
    return u"搜索结果中没有读数"_s;
}

QString searchNoFigureReason()
{
    return u"搜索结果中的指数没有数值"_s;
}

QString searchHttpErrorReason(int status)
{
    return u"搜索网站返回错误 %1"_s.arg(status);
}

QString searchUnreachableReason()
{
    return u"无法打开搜索网站"_s;
}

QString searchTimedOutReason()
{
    return u"搜索网站超时"_s;
}

QString searchBlockedReason()
{
    return u"搜索网站要求人机验证"_s;
}

QString openMeteoUnusable(QStringView why)
{
    // No full stop is added after `why`, so `why` has to bring its own ending, as pluginNotFound()
    // does.
    return u"无法使用 Open-Meteo：%1"_s.arg(why);
}

QString openMeteoTooLarge()
{
    return u"Open-Meteo 的回答过大，无法读取。"_s;
}

QString openMeteoError(int status, QStringView reason)
{
    // The reason is followed by the pattern's full stop and must come without one. The two
    // overloads below serve an answer with only a status or only a reason.
    return u"Open-Meteo 返回错误 %1：%2。"_s.arg(QString::number(status), reason);
}

QString openMeteoError(int status)
{
    return u"Open-Meteo 返回错误 %1。"_s.arg(status);
}

QString openMeteoError(QStringView reason)
{
    return u"Open-Meteo 返回错误：%1。"_s.arg(reason);
}

QString openMeteoUnreachable(QStringView reason)
{
    return u"无法连接 Open-Meteo（%1）。"_s.arg(reason);
}

QString openMeteoNoSuchPlace(QStringView city)
{
    return u"Open-Meteo 没有找到“%1”。"_s.arg(city);
}

QString openMeteoPlaceUnreadable(QStringView reason)
{
    return u"Open-Meteo 的地点回答无法读取（%1）。"_s.arg(reason);
}

QString openMeteoAirUnreadable(QStringView reason)
{
    return u"Open-Meteo 的空气质量回答无法读取（%1）。"_s.arg(reason);
}

QString openMeteoTimedOut(qint64 seconds)
{
    return u"Open-Meteo 没有在 %1 秒内回答。"_s.arg(seconds);
}

QString stationsUnusable(QStringView why)
{
    return u"无法使用国控站点平台：%1"_s.arg(why);
}

QString stationsTooLarge()
{
    // The 4 MiB is plain text, not taken from a constant: if the limit changes, these words must
    // change by hand, like those in StationFeed::read().
    return u"国控站点平台的回答过大（超过 4 MiB），无法读取。"_s;
}

QString stationsError(int status)
{
    return u"国控站点平台返回错误 %1。"_s.arg(status);
}

QString stationsUnreachable(QStringView reason)
{
    return u"无法连接国控站点平台（%1）。"_s.arg(reason);
}

QString stationsUnreadable(QStringView reason)
{
    return u"国控站点平台的回答无法读取（%1）。"_s.arg(reason);
}

QString stationsTimedOut(qint64 seconds)
{
    return u"国控站点平台没有在 %1 秒内回答。"_s.arg(seconds);
}

QString stationsStale(const QDateTime &hour, qint64 hours)
{
    // The hour is written in the time zone the QDateTime carries, with no conversion;
    // StationFeed::read() gives its hour in UTC+8. Month and day have no leading zero: "5月1日
    // 14:00". `hours` is the age that has been passed, not the exact age.
    return u"国控站点平台的数据停在 %1，已超过 %2 小时，不是当前读数。"_s.arg(
        hour.toString(u"M月d日 HH:mm"_s), QString::number(hours));
}

QString stationsNoValues(QStringView city)
{
    return u"%1的国控站点这一小时没有读数。"_s.arg(city);
}

QString stationsNoPlace(QStringView city, QStringView why)
{
    // `why` ends the sentence, so it is expected to be a whole sentence with its own full stop.
    return u"无法确定%1的位置：%2"_s.arg(city, why);
}

QString stationsPlaceNotFound(QStringView city)
{
    return u"国控站点不覆盖%1（Open-Meteo 没有找到这个地方）。"_s.arg(city);
}

QString stationsNotListed(QStringView city)
{
    return u"国控站点平台没有%1，也无法确定它的位置。"_s.arg(city);
}

QString stationsNoneNearby(QStringView city, double km)
{
    // QString::number() writes a double without needless zeros, so 50.0 shows as "50" and 12.5 as
    // "12.5".
    return u"国控站点不覆盖%1（%2 公里内没有站点）。"_s.arg(city, QString::number(km));
}

QString stationsNoValuesNearby(QStringView city)
{
    return u"%1附近的国控站点这一小时没有读数。"_s.arg(city);
}

QString engineModule()
{
    return u"浏览器引擎"_s;
}

QString networkModule()
{
    return u"网络模块"_s;
}

QString desktopModule()
{
    return u"桌面模块"_s;
}

QString pluginNotFound(QStringView kind, QStringView fileName, const QStringList &lookedIn)
{
    // `kind` is one of the module names above, set directly before 文件. The places looked in are
    // joined by "；"; an empty list leaves nothing after the colon.
    return u"找不到%1文件 %2（查找位置：%3）。"_s.arg(kind, fileName, lookedIn.join(u"；"_s));
}

QString pluginUnloadable(QStringView kind, QStringView path, QStringView why)
{
    return u"无法加载%1 %2：%3"_s.arg(kind, path, why);
}

// The file name comes before the kind here, the reverse of pluginNotFound(). Both are string
// views, so swapped arguments would still compile.
QString pluginNotOurs(QStringView fileName, QStringView kind)
{
    return u"%1 不是本程序的%2。"_s.arg(fileName, kind);
}

// Like the network reasons below, a fragment without a full stop: stationsUnreachable() turns it
// into "无法连接国控站点平台（找不到服务器 example.com）。".
QString networkHostNotFound(QStringView host)
{
    return u"找不到服务器 %1"_s.arg(host);
}

QString networkRefused(QStringView host)
{
    return u"服务器 %1 拒绝了连接"_s.arg(host);
}

QString networkConnectionClosed(QStringView host)
{
    return u"与服务器 %1 的连接中断了"_s.arg(host);
}

QString networkTimedOut(QStringView host)
{
    return u"连接服务器 %1 超时"_s.arg(host);
}

QString networkCertificate(QStringView host)
{
    return u"服务器 %1 的证书有问题"_s.arg(host);
}

QString networkProxyUnreachable()
{
    return u"代理服务器无法连接"_s;
}

QString networkProxyLogin()
{
    return u"代理服务器要求登录"_s;
}

QString networkDown()
{
    return u"网络不通"_s;
}

QString networkOtherError(int code)
{
    return u"网络错误 %1"_s.arg(code);
}

} // namespace Sentences
