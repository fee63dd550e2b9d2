// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringView>

// The window's own words: its message box, the status bar's buttons and name, the results area's
// menu entry and the trend window's title and waiting line. A lookup's outcome sentences are the
// core's (src/core/Sentences.*); the layout's fixed texts are Unit1.ui's. Each is made from named
// values in one arg() call.
namespace WindowSentences {

// The message box after 查询 without a city, or with too long a name.
QString enterCityName(); // 请输入城市名称.
QString cityTooLong(int maxLength);
// The status bar.
QString noBrowserFor(QStringView address);
QString copyAddress(); // the button beside it
QString copied(); // the same button once pressed
QString trendButton(); // 趋势
QString openInBrowserButton(); // 在浏览器中打开
QString statusBarName(); // what screen readers call an empty status bar
// The results area's context menu.
QString viewTrend(); // 查看趋势
// The trend window.
QString trendTitle(QStringView city); // 北京 · 空气趋势
QString trendLoading(QStringView city);
QString trendChartName(); // 空气趋势图
QString trendNow(); // 现在, above the hour now

} // namespace WindowSentences
