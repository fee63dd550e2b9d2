// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WatchSentences.h"

using namespace Qt::StringLiterals;

namespace WatchSentences {

QString notificationBody(QStringView advice, QStringView source)
{
    // The full stop is added here, so an advice that already ends in one would show two.
    return u"%1。\n%2"_s.arg(advice, source);
}

QString fromModel(QStringView estimate, QStringView hour)
{
    return u"来源：%1，%2"_s.arg(estimate, hour);
}

QString fromSearchPage(QStringView searchHost, QStringView hour)
{
    // The trailing 查询 makes the hour the time of the query, where fromModel() gives its hour bare.
    return u"来源：搜索页面 %1，%2 查询"_s.arg(searchHost, hour);
}

QString roundFailed(int round, QStringView why, QStringView nextHour)
{
    // The arg() overload that fills several places in one pass takes only strings, so the number
    // is turned into text first.
    return u"第 %1 轮查询没有完成（%2）；下一轮在 %3"_s.arg(QString::number(round), why, nextHour);
}

// A fragment without a full stop, like lookupExited(), so that it can stand inside the brackets of
// roundFailed().
QString lookupCrashed()
{
    return u"查询进程意外结束"_s;
}

QString lookupExited(int exitCode)
{
    return u"查询进程的退出状态为 %1"_s.arg(exitCode);
}

QString noNotifications(QStringView why)
{
    return u"不能发桌面通知（%1）：会话总线上没有通知服务 "
           u"org.freedesktop.Notifications；继续监视，不再通知"_s.arg(why);
}

QString noSessionBus()
{
    // Also a bare fragment, which fits the brackets of noNotifications().
    return u"没有会话总线"_s;
}

QString noTray(QStringView city)
{
    return u"桌面上没有系统托盘，无法显示托盘图标；在终端监视请用 lumora --watch %1，"
           u"或加上 --notify 级别 改发桌面通知"_s.arg(city);
}

QString noTrayNotifying(int level)
{
    // The level itself counts: with 4 the sentence promises notifications at 4 and above.
    return u"桌面上没有系统托盘：改为在终端监视，级别到 %1 级或以上时发桌面通知"_s.arg(level);
}

QString refreshNow()
{
    return u"立即刷新"_s;
}

QString trend()
{
    return u"趋势"_s;
}

QString openLumora()
{
    return u"打开 Lumora"_s;
}

QString quit()
{
    return u"退出"_s;
}

QString staleReading(QStringView message, QStringView readAt, QStringView failure)
{
    return u"%1\n（%2 的读数；这一轮没有读数：%3）"_s.arg(message, readAt, failure);
}

} // namespace WatchSentences
