// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// libFuzzer target: the second source's reading of Open-Meteo's answers, and China's index sums.
// The first byte chooses what the rest is: a geocoding answer (0), a current hour (1), an hourly
// series (2), or six concentrations as raw doubles (3). Whatever the input, a place is in China
// on the globe, a sample has a valid time and only non-negative finite figures, and an index is
// 0 to 500, the largest IAQI, with primary pollutants exactly when it is above 50; the IAQI never
// falls as a concentration rises, and the reading's line gives its index as a page's passage does.
// Each IAQI is HJ 633-2026's for the concentration rounded as GB/T 8170 says (the nearest whole
// µg/m³ or tenth of a mg/m³, a half to the even one), reckoned here in exact fractions from a
// copy of the table of its own; each breakpoint gives its IAQI exactly.
// An hourly series also makes the trend's 48 bars: each bar an hour after the last, the caption in
// three parts, the sparkline one block or space per bar, coloured only by colour escapes.

#include "AirQualityLevel.h"
#include "AirTrend.h"
#include "ChinaAqi.h"
#include "OpenMeteo.h"

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr ChinaAqi::Pollutant Pollutants[] = {ChinaAqi::Pollutant::PM2_5, ChinaAqi::Pollutant::PM10,
    ChinaAqi::Pollutant::O3, ChinaAqi::Pollutant::NO2, ChinaAqi::Pollutant::SO2, ChinaAqi::Pollutant::CO};

[[noreturn]] void fail(const char *what, const QByteArray &input)
{
    std::fprintf(stderr, "open-meteo: %s\ninput (%lld bytes): %s\n", what,
        static_cast<long long>(input.size()), input.toPercentEncoding(" {}[]\":,.-_").constData());
    std::abort();
}

void checkFault(const OpenMeteo::Fault &fault, const QByteArray &input)
{
    for (const QChar c : fault.reason)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            fail("a control character in the reason", input);
    if (fault.reason.size() > 201)
        fail("a reason too long", input);
}

// HJ 633-2026's table 3 as the real-time platform uses it, in whole µg/m³ and CO in tenths of a
// mg/m³; above the last breakpoint a pollutant has that breakpoint's IAQI.
constexpr long long Steps[] = {0, 50, 100, 150, 200, 300, 400, 500};
const QList<long long> &tableOf(ChinaAqi::Pollutant pollutant)
{
    static const QList<long long> pm2_5{0, 35, 60, 115, 150, 250, 350, 500};
    static const QList<long long> pm10{0, 50, 120, 250, 350, 420, 500, 600};
    static const QList<long long> o3{0, 160, 200, 300, 400, 800, 1000, 1200};
    static const QList<long long> no2{0, 100, 200, 700, 1200, 2340, 3090, 3840};
    static const QList<long long> so2{0, 150, 500, 650, 800};
    static const QList<long long> co{0, 50, 100, 350, 600, 900, 1200, 1500};
    switch (pollutant) {
    case ChinaAqi::Pollutant::PM2_5:
        return pm2_5;
    case ChinaAqi::Pollutant::PM10:
        return pm10;
    case ChinaAqi::Pollutant::O3:
        return o3;
    case ChinaAqi::Pollutant::NO2:
        return no2;
    case ChinaAqi::Pollutant::SO2:
        return so2;
    case ChinaAqi::Pollutant::CO:
        break;
    }
    return co;
}

// Units of the rounded figure in a whole µg/m³ or a tenth of a mg/m³.
double unitsPer(ChinaAqi::Pollutant pollutant)
{
    return pollutant == ChinaAqi::Pollutant::CO ? 10 : 1;
}

// The IAQI of `units` on the table: the least whole I with (I − IAQI_Lo) × span ≥ rise × (C − BP_Lo).
long long expectedIaqi(ChinaAqi::Pollutant pollutant, long long units)
{
    const QList<long long> &table = tableOf(pollutant);
    for (qsizetype hi = 1; hi < table.size(); ++hi) {
        if (units > table[hi])
            continue;
        const long long span = table[hi] - table[hi - 1];
        const long long needed = (Steps[hi] - Steps[hi - 1]) * (units - table[hi - 1]);
        long long above = needed / span;
        if (above * span < needed)
            ++above;
        return Steps[hi - 1] + above;
    }
    return Steps[table.size() - 1];
}

void checkBreakpoints()
{
    for (const ChinaAqi::Pollutant pollutant : Pollutants) {
        const QList<long long> &table = tableOf(pollutant);
        for (qsizetype i = 0; i < table.size(); ++i)
            if (ChinaAqi::iaqi(pollutant, double(table[i]) / unitsPer(pollutant)) != int(Steps[i]))
                fail("a breakpoint without its own IAQI", {});
    }
}

// The rounding of a concentration within the tables' reach (and a good way past them), and its
// IAQI against the table's.
void checkRounding(ChinaAqi::Pollutant pollutant, double value, int iaqi, const QByteArray &input)
{
    if (value > 1e6)
        return;
    const std::optional<double> rounded = ChinaAqi::rounded(pollutant, value);
    if (!rounded)
        fail("a concentration without its rounded figure", input);
    const double units = *rounded * unitsPer(pollutant);
    const double whole = std::nearbyint(units);
    if (std::abs(units - whole) > 1e-6)
        fail("a rounded figure between two units", input);
    // Clear of a half it is the nearest unit; at a half (to a ten-millionth of a µg/m³ or mg/m³,
    // below the millionths the figure is decided on) the even one.
    const double off = std::abs(value - *rounded);
    const double half = 0.5 / unitsPer(pollutant);
    if (std::abs(off - half) > 1e-6 && off > half)
        fail("a rounded figure that is not the nearest", input);
    if (std::abs(off - half) < 1e-7 && std::fmod(whole, 2) != 0)
        fail("a half rounded to the odd figure", input);
    if (iaqi != expectedIaqi(pollutant, (long long)whole))
        fail("an IAQI that is not the table's for the rounded figure", input);
}

void checkIndex(const ChinaAqi::Concentrations &values, const QByteArray &input)
{
    static const bool breakpointsChecked = (checkBreakpoints(), true);
    Q_UNUSED(breakpointsChecked);
    const std::optional<ChinaAqi::Index> index = ChinaAqi::compute(values);
    bool anyValue = false;
    int largest = -1;
    for (const ChinaAqi::Pollutant pollutant : Pollutants) {
        const std::optional<double> value = ChinaAqi::valueOf(values, pollutant);
        const std::optional<int> iaqi = value ? ChinaAqi::iaqi(pollutant, *value) : std::nullopt;
        if (!iaqi)
            continue;
        anyValue = true;
        largest = std::max(largest, *iaqi);
        if (*iaqi < 0 || *iaqi > 500)
            fail("an IAQI off the scale", input);
        checkRounding(pollutant, *value, *iaqi, input);
        // A step up that leaves the doubles (near DBL_MAX) is no concentration to compare with.
        const double higher = *value + std::max(std::abs(*value) * 1e-3, 1e-3);
        if (std::isfinite(higher) && ChinaAqi::iaqi(pollutant, higher).value_or(-1) < *iaqi)
            fail("the IAQI falls as the concentration rises", input);
    }
    if (index.has_value() != anyValue)
        fail("an index without a value, or none with one", input);
    if (!index)
        return;
    if (index->aqi != largest)
        fail("the AQI is not the largest IAQI", input);
    if (index->primary.isEmpty() == (index->aqi > 50))
        fail("primary pollutants when the AQI is 50 or below, or none above", input);
    for (const ChinaAqi::PollutantIndex &sub : index->iaqi)
        if ((sub.iaqi == index->aqi) != index->primary.contains(sub.pollutant) && index->aqi > 50)
            fail("a primary pollutant that is not the largest, or one left out", input);
}

void checkSample(const OpenMeteo::Sample &sample, const QByteArray &input)
{
    if (!sample.time.isValid())
        fail("a sample without a time", input);
    for (const ChinaAqi::Pollutant pollutant : Pollutants) {
        const std::optional<double> value = ChinaAqi::valueOf(sample.values, pollutant);
        if (value && (!std::isfinite(*value) || *value < 0))
            fail("a figure the model cannot give", input);
    }
    checkIndex(sample.values, input);
}

void checkTrend(const QList<OpenMeteo::Sample> &samples, const QByteArray &input)
{
    // Now is a day and a half into the series: both sides of it may have hours.
    const QDateTime now = samples.constFirst().time.addSecs(36 * 3600 + 1800);
    const QList<AirTrend::Bar> bars = AirTrend::bars(samples, now);
    if (bars.size() != AirTrend::BarCount)
        fail("not 48 bars", input);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const AirTrend::Bar &bar = bars[i];
        if (bar.hourFromNow != i - AirTrend::NowBar || bar.forecast != (bar.hourFromNow > 0))
            fail("a bar out of place", input);
        if (i > 0 && bars[i - 1].time.secsTo(bar.time) != 3600)
            fail("bars not an hour apart", input);
        if (bar.missing() != (bar.level == nullptr) || (bar.aqi && (*bar.aqi < 0 || *bar.aqi > 500)))
            fail("a bar's index and level disagree", input);
    }
    if (AirTrend::caption(bars).count(u'，') != 2)
        fail("a caption not in three parts", input);
    const QString plain = AirTrend::sparkline(bars);
    if (plain.size() != AirTrend::BarCount)
        fail("a sparkline not one character a bar", input);
    for (qsizetype i = 0; i < plain.size(); ++i)
        if ((plain[i] == u' ') != bars[i].missing() ||
            (plain[i] != u' ' && (plain[i] < u'▁' || plain[i] > u'█')))
            fail("a sparkline character that is neither a block nor a gap", input);
    QString coloured = AirTrend::colouredSparkline(bars);
    static const QRegularExpression escapes(u"\x1b\\[(?:38;2;\\d{1,3};\\d{1,3};\\d{1,3}|0)m"_s);
    if (coloured.remove(escapes) != plain)
        fail("the coloured sparkline is not the plain one with colour escapes", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray rest = input.mid(1);
    switch (data[0] % 4) {
    case 0: {
        const auto read = OpenMeteo::readPlace(rest);
        if (const auto *place = std::get_if<OpenMeteo::Place>(&read)) {
            if (place->countryCode != u"CN" || !(std::abs(place->latitude) <= 90) ||
                !(std::abs(place->longitude) <= 180) || place->population < 0)
                fail("a place off the map or outside China", input);
        } else {
            checkFault(std::get<OpenMeteo::Fault>(read), input);
        }
        break;
    }
    case 1: {
        const auto read = OpenMeteo::readCurrent(rest);
        if (const auto *sample = std::get_if<OpenMeteo::Sample>(&read)) {
            checkSample(*sample, input);
            const std::optional<ChinaAqi::Index> index = ChinaAqi::compute(sample->values);
            if (!index)
                fail("a current hour without an index", input);
            const QString line = OpenMeteo::readingLine(u"北京"_s, *sample, *index);
            if (AirQualityLevel::indexIn(line) != qint64(index->aqi))
                fail("the line does not give its index", input);
        } else {
            checkFault(std::get<OpenMeteo::Fault>(read), input);
        }
        break;
    }
    case 2: {
        const auto read = OpenMeteo::readHourly(rest);
        if (const auto *samples = std::get_if<QList<OpenMeteo::Sample>>(&read)) {
            if (samples->isEmpty())
                fail("an empty series", input);
            for (const OpenMeteo::Sample &sample : *samples)
                checkSample(sample, input);
            checkTrend(*samples, input);
        } else {
            checkFault(std::get<OpenMeteo::Fault>(read), input);
        }
        break;
    }
    default: {
        // Six concentrations; a NaN bit pattern stands for none, and any other double is given as is.
        double figures[6];
        std::optional<double> values[6];
        for (int i = 0; i < 6; ++i) {
            figures[i] = 0;
            std::memcpy(&figures[i], rest.constData() + std::min<qsizetype>(rest.size(), i * 8),
                size_t(std::clamp<qsizetype>(rest.size() - i * 8, 0, 8)));
            if (!std::isnan(figures[i]))
                values[i] = figures[i];
        }
        checkIndex({values[0], values[1], values[2], values[3], values[4], values[5]}, input);
        break;
    }
    }
    return 0;
}
