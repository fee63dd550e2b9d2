// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "AirQualityLevel.h"
#include "ChinaAqi.h"
#include "OpenMeteo.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The last and the next 24 hours of a city's air as 48 hourly bars: the hour now and the 23
// before it as the model measured them, then 24 hours of its forecast. What the trend window
// draws and the terminal prints; nothing here draws or prints.
namespace AirTrend {

constexpr int PastHours = 24; // the hour now and the 23 before it
constexpr int ForecastHours = 24;
constexpr int BarCount = PastHours + ForecastHours;
// The bar of the hour now; the "现在" line lies between it and the next.
constexpr int NowBar = PastHours - 1;

struct Bar
{
    QDateTime time; // the hour's start, in the answer's offset (+08:00)
    int hourFromNow = 0; // -23 to 24; 0 is the hour now
    std::optional<int> aqi; // none: the hour has no value
    const AirQualityLevel::Level *level = nullptr; // with aqi
    QList<ChinaAqi::Pollutant> primary; // above 50 only
    bool forecast = false; // after the hour now

    bool missing() const { return !aqi.has_value(); }
};

// The 48 bars around `now`, from an hourly series: hours the series lacks, or has without any
// value, are missing bars.
QList<Bar> bars(const QList<OpenMeteo::Sample> &samples, const QDateTime &now);

// 过去 24 小时最高 156（4级 中度），现在 69（2级 良），未来 24 小时最高 120（3级 轻度）
// A forecast that stops early says for how many hours it goes; a part without values says so.
QString caption(const QList<Bar> &bars);
// The caption with the city it is for and where the figures come from, as the trend window and
// the terminal show it: 北京（Open-Meteo 模型估算）：过去 24 小时最高 …
QString captionFor(QStringView city, const QList<Bar> &bars);

// The bar's tooltip: its time, index, level and primary pollutant, or that it has no value.
QString tooltip(const Bar &bar);

// The top of the scale the bars are drawn against: the highest index shown, at least 50, so that
// clean air does not look like a mountain.
int scaleTop(const QList<Bar> &bars);

// One block character (▁▂▃▄▅▆▇█) per bar, scaled to scaleTop(); a space for a missing hour.
QString sparkline(const QList<Bar> &bars);
// The same, each run of one level in its level's colour (24-bit terminal colours), reset at
// the end.
QString colouredSparkline(const QList<Bar> &bars);
// The hour ruler under a sparkline: "-24h", "现在" over the line between the hour now and the
// next, "+24h", in 48 columns.
QString ruler();

} // namespace AirTrend
