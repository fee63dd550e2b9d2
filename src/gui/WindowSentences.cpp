// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WindowSentences.h"

using namespace Qt::StringLiterals;

namespace WindowSentences {

QString enterCityName()
{
    return u"请输入城市名称."_s;
}

QString cityTooLong(int maxLength)
{
    return u"城市名称太长，最多 %1 个字。"_s.arg(maxLength);
}

QString noBrowserFor(QStringView address)
{
    // arg() does not rescan the text it puts in, so an address holding %20 comes out whole. A
    // second arg() chained on would take that %20 for a place marker.
    return u"没有浏览器能打开这个地址，请手动打开：%1"_s.arg(address);
}

QString copyAddress()
{
    return u"复制地址"_s;
}

QString copied()
{
    return u"已复制"_s;
}

QString trendButton()
{
    return u"趋势"_s;
}

QString openInBrowserButton()
{
    return u"在浏览器中打开"_s;
}

QString statusBarName()
{
    return u"状态栏"_s;
}

QString viewTrend()
{
    return u"查看趋势"_s;
}

QString trendTitle(QStringView city)
{
    return u"%1 · 空气趋势"_s.arg(city);
}

QString trendLoading(QStringView city)
{
    // The city joins the sentence without spaces: 北京 gives "查询北京的空气趋势…".
    return u"正在向 Open-Meteo 查询%1的空气趋势…"_s.arg(city);
}

QString trendChartName()
{
    return u"空气趋势图"_s;
}

QString trendNow()
{
    return u"现在"_s;
}

} // namespace WindowSentences
