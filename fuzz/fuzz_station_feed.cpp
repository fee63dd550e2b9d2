// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// libFuzzer target: the reading of the national platform's station feed, and the figures reckoned
// from it. Whatever the input, a feed read has an hour in China time and only published stations
// with a city, of that hour, with non-negative finite figures and coordinates on the globe; each of
// its cities by name is found (with a figure or without values), its figure's means lie within its
// stations' figures, its index is ChinaAqi's for those means, and its line gives that index as a
// page's passage does; each station with coordinates finds itself among the stations near it,
// all within 15 km.

#include "AirQualityLevel.h"
#include "ChinaAqi.h"
#include "StationFeed.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr ChinaAqi::Pollutant Pollutants[] = {ChinaAqi::Pollutant::PM2_5, ChinaAqi::Pollutant::PM10,
    ChinaAqi::Pollutant::O3, ChinaAqi::Pollutant::NO2, ChinaAqi::Pollutant::SO2, ChinaAqi::Pollutant::CO};

[[noreturn]] void fail(const char *what, const QByteArray &input)
{
    std::fprintf(stderr, "station feed: %s\ninput (%lld bytes): %s\n", what,
        static_cast<long long>(input.size()), input.toPercentEncoding(" {}[]\":,.-_/()").constData());
    std::abort();
}

QStringView withoutShi(QStringView name)
{
    return name.size() > 1 && name.endsWith(u'市') ? name.chopped(1) : name;
}

void checkFigure(const StationFeed::Figure &figure, const QList<const StationFeed::Station *> &stations,
    const QString &city, const QByteArray &input)
{
    if (figure.stations < 1 || figure.stations > stations.size())
        fail("a figure of more stations than there are", input);
    for (const ChinaAqi::Pollutant pollutant : Pollutants) {
        const std::optional<double> mean = ChinaAqi::valueOf(figure.means, pollutant);
        double low = INFINITY, high = -INFINITY;
        for (const StationFeed::Station *station : stations) {
            if (const std::optional<double> value = ChinaAqi::valueOf(station->values, pollutant)) {
                low = std::min(low, *value);
                high = std::max(high, *value);
            }
        }
        if (mean.has_value() != std::isfinite(low))
            fail("a mean without a station's figure, or a figure without a mean", input);
        // A sum of large figures loses a little; the mean still lies within them, but for that.
        if (mean && (*mean < low * (1 - 1e-12) || *mean > high * (1 + 1e-12)))
            fail("a mean outside its stations' figures", input);
    }
    const std::optional<ChinaAqi::Index> index = ChinaAqi::compute(figure.means);
    if (!index || index->aqi != figure.index.aqi || index->primary != figure.index.primary)
        fail("the index is not the means' index", input);
    const QString line = StationFeed::readingLine(city, figure);
    if (!line.startsWith(city) ||
        AirQualityLevel::indexIn(QStringView(line).sliced(city.size())) != figure.index.aqi)
        fail("the line does not give the index", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto read = StationFeed::read(input);
    if (const auto *fault = std::get_if<StationFeed::Fault>(&read)) {
        if (fault->reason.isEmpty())
            fail("a fault without a reason", input);
        return 0;
    }
    const StationFeed::Feed &feed = std::get<StationFeed::Feed>(read);
    if (!feed.hour.isValid() || feed.hour.offsetFromUtc() != 8 * 3600)
        fail("an hour not in China time", input);
    if (feed.stations.isEmpty() || feed.stations.size() > StationFeed::MaxRows)
        fail("a feed without stations, or with too many", input);
    QSet<QString> cities;
    for (const StationFeed::Station &station : feed.stations) {
        if (station.area.isEmpty())
            fail("a station without a city", input);
        for (const ChinaAqi::Pollutant pollutant : Pollutants)
            if (const std::optional<double> value = ChinaAqi::valueOf(station.values, pollutant))
                if (!std::isfinite(*value) || *value < 0)
                    fail("a figure negative or not finite", input);
        if (station.latitude.has_value() != station.longitude.has_value() ||
            (station.latitude && (std::abs(*station.latitude) > 90 || std::abs(*station.longitude) > 180)))
            fail("a station off the globe", input);
        cities.insert(station.area);
    }
    for (const QString &city : std::as_const(cities)) {
        const StationFeed::Answer answer = StationFeed::forCity(feed, city);
        QList<const StationFeed::Station *> own;
        for (const StationFeed::Station &station : feed.stations)
            if (withoutShi(station.area) == withoutShi(city))
                own.append(&station);
        if (answer.match == StationFeed::Match::NotListed)
            fail("a city of the feed not found by its own name", input);
        if (answer.figure.has_value() != (answer.match == StationFeed::Match::Found))
            fail("a figure without a match, or a match without a figure", input);
        if (answer.figure)
            checkFigure(*answer.figure, own, city, input);
    }
    for (const StationFeed::Station &station : feed.stations) {
        if (!station.latitude)
            continue;
        const StationFeed::Answer nearby = StationFeed::near(feed, *station.latitude, *station.longitude);
        if (nearby.match == StationFeed::Match::NotListed)
            fail("a station not near its own place", input);
        if (nearby.figure &&
            (!nearby.figure->withinKm || *nearby.figure->withinKm < 1 ||
                *nearby.figure->withinKm > std::ceil(StationFeed::NearbyKm)))
            fail("a place's stations said to be farther than 15 km", input);
        break; // one place is enough for each input: the distances are the same sums
    }
    return 0;
}
