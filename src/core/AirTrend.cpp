// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "AirTrend.h"

#include "LookupResult.h"

#include <QHash>
#include <QStringList>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace AirTrend {

namespace {

constexpr qint64 HourMs = 3'600'000;
constexpr QStringView Blocks = u"▁▂▃▄▅▆▇█";

QString levelPart(int aqi)
{
    return u"%1（%2）"_s.arg(aqi).arg(LookupResult::levelWords(AirQualityLevel::forIndex(aqi)));
}

// The range is half-open and cut off at the end of the list, so a list shorter than 48 bars is
// fine. None means that no bar in the range has a value, which is not the same as a highest index
// of 0.
std::optional<int> highest(const QList<Bar> &bars, qsizetype from, qsizetype to)
{
    std::optional<int> high;
    for (qsizetype i = from; i < to && i < bars.size(); ++i)
        if (bars[i].aqi && (!high || *bars[i].aqi > *high))
            high = bars[i].aqi;
    return high;
}

QString primaryNames(const QList<ChinaAqi::Pollutant> &primary)
{
    QStringList names;
    for (const ChinaAqi::Pollutant pollutant : primary)
        names.append(ChinaAqi::name(pollutant));
    return names.join(u'、');
}

} // namespace

QList<Bar> bars(const QList<OpenMeteo::Sample> &samples, const QDateTime &now)
{
    // The series' hours by their instant: its offset, not the machine's zone, says which hour
    // is now.
    QHash<qint64, const OpenMeteo::Sample *> byHour;
    // The hash points into the caller's list, so it must not outlive this call. Of two samples for
    // the same instant, the later one wins.
    for (const OpenMeteo::Sample &sample : samples)
        byHour.insert(sample.time.toMSecsSinceEpoch(), &sample);
    const QTimeZone zone = samples.isEmpty() ? QTimeZone(8 * 3600) : samples.constFirst().time.timeZone();
    const QDateTime local = now.toTimeZone(zone);
    // Cut down to the full hour, because a sample is found only when its instant matches exactly.
    // At 14:37 the hour now is 14:00, so the bars run from 15:00 the day before to 14:00 the day
    // after.
    const QDateTime hourNow(local.date(), QTime(local.time().hour(), 0), zone);

    QList<Bar> result;
    result.reserve(BarCount);
    for (int i = 0; i < BarCount; ++i) {
        Bar bar;
        bar.hourFromNow = i - NowBar;
        bar.time = hourNow.addMSecs(bar.hourFromNow * HourMs);
        bar.forecast = bar.hourFromNow > 0;
        // An hour that is not in the series gives a null pointer. Its bar is still appended, so
        // that a bar's position tells its hour: bar i is i - NowBar hours from now.
        if (const OpenMeteo::Sample *sample = byHour.value(bar.time.toMSecsSinceEpoch())) {
            if (const std::optional<ChinaAqi::Index> index = ChinaAqi::compute(sample->values)) {
                bar.aqi = index->aqi;
                // Points into the static level table, so the bar may outlive the samples.
                bar.level = &AirQualityLevel::forIndex(index->aqi);
                bar.primary = index->primary;
            }
        }
        result.append(bar);
    }
    return result;
}

QString caption(const QList<Bar> &bars)
{
    QStringList parts;
    const std::optional<int> past = highest(bars, 0, PastHours);
    parts.append(past ? u"过去 %1 小时最高 %2"_s.arg(PastHours).arg(levelPart(*past))
                      : u"过去 %1 小时无数据"_s.arg(PastHours));
    const std::optional<int> now = NowBar < bars.size() ? bars[NowBar].aqi : std::nullopt;
    parts.append(now ? u"现在 "_s + levelPart(*now) : u"现在无数据"_s);
    // How far the forecast goes: up to its last hour with a value.
    int reach = 0;
    // Gaps before the last value don't shorten the reach: with the last value in bar 40 it is 17
    // hours.
    for (qsizetype i = PastHours; i < bars.size(); ++i)
        if (bars[i].aqi)
            reach = bars[i].hourFromNow;
    const std::optional<int> future = highest(bars, PastHours, BarCount);
    parts.append(future ? u"未来 %1 小时最高 %2"_s.arg(reach).arg(levelPart(*future)) : u"未来无预报"_s);
    return parts.join(u'，');
}

QString captionFor(QStringView city, const QList<Bar> &bars)
{
    // The figures are the model's, not the search page's: a trend's "现在" need not be the reading.
    return u"%1（Open-Meteo 模型估算）：%2"_s.arg(city, caption(bars));
}

QString tooltip(const Bar &bar)
{
    const QString time = bar.time.toString(u"M月d日 HH:00"_s) + (bar.forecast ? u"（预报）"_s : QString());
    if (!bar.aqi)
        return time + u"\n无数据"_s;
    // Relies on bars() setting level whenever it sets aqi.
    QString text =
        u"%1\n空气质量指数 %2，%3"_s.arg(time).arg(*bar.aqi).arg(LookupResult::levelWords(*bar.level));
    if (!bar.primary.isEmpty())
        text += u"\n首要污染物 "_s + primaryNames(bar.primary);
    return text;
}

int scaleTop(const QList<Bar> &bars)
{
    // Never below 50, even without values, so blockFor() can divide by it.
    return qMax(50, highest(bars, 0, bars.size()).value_or(0));
}

namespace {

QChar blockFor(const Bar &bar, int top)
{
    if (!bar.aqi)
        return u' ';
    const qsizetype steps = Blocks.size();
    // Rounded up, so that any air at all shows at least the lowest block.
    const qsizetype step = (qint64(*bar.aqi) * steps + top - 1) / top;
    return Blocks[qBound<qsizetype>(1, step, steps) - 1];
}

QString colourOn(quint32 rgb)
{
    return u"\x1b[38;2;%1;%2;%3m"_s.arg((rgb >> 16) & 0xff).arg((rgb >> 8) & 0xff).arg(rgb & 0xff);
}

} // namespace

QString sparkline(const QList<Bar> &bars)
{
    const int top = scaleTop(bars);
    QString line;
    for (const Bar &bar : bars)
        line += blockFor(bar, top);
    return line;
}

QString colouredSparkline(const QList<Bar> &bars)
{
    const int top = scaleTop(bars);
    QString line;
    const AirQualityLevel::Level *current = nullptr;
    bool coloured = false;
    for (const Bar &bar : bars) {
        // Comparing pointers is enough, as each level is one row of the same table. A missing hour
        // keeps the current colour, so a run that goes on after a gap needs no new escape
        // sequence.
        if (bar.level && bar.level != current) {
            line += colourOn(bar.level->rgb);
            coloured = true;
        }
        current = bar.level ? bar.level : current;
        line += blockFor(bar, top);
    }
    if (coloured)
        line += u"\x1b[0m"_s;
    return line;
}

QString ruler()
{
    // "现在" is two wide characters, four columns, centred on the line after the hour now.
    const QString left = u"-24h"_s, now = u"现在"_s, right = u"+24h"_s;
    // Column 22, so the word fills columns 22 to 25 around the line before column 24. Its width is
    // given apart because size() would count 2 characters, not 4 columns: 4 + 18 + 4 + 18 + 4 =
    // 48.
    constexpr int NowColumn = NowBar + 1 - 2;
    constexpr int NowWidth = 4;
    return left + QString(NowColumn - left.size(), u' ') + now +
        QString(BarCount - NowColumn - NowWidth - right.size(), u' ') + right;
}

} // namespace AirTrend
