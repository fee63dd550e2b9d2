// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ChinaAqi.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

using namespace Qt::StringLiterals;

namespace ChinaAqi {

namespace {

// The IAQI at each breakpoint of Table 3.
constexpr std::array<int, 8> IaqiSteps = {0, 50, 100, 150, 200, 300, 400, 500};

// Breakpoints of Table 3 at the IAQI steps above, in the units the concentrations are rounded to:
// whole µg/m³, CO in tenths of a mg/m³. A table may stop before 500; above its last breakpoint a
// pollutant has that breakpoint's IAQI (SO2 over 800 µg/m³ in an hour is 200).
constexpr std::int64_t Pm2_5Day[] = {0, 35, 60, 115, 150, 250, 350, 500};
constexpr std::int64_t Pm10Day[] = {0, 50, 120, 250, 350, 420, 500, 600};
constexpr std::int64_t O3Hour[] = {0, 160, 200, 300, 400, 800, 1000, 1200};
constexpr std::int64_t No2Hour[] = {0, 100, 200, 700, 1200, 2340, 3090, 3840};
constexpr std::int64_t So2Hour[] = {0, 150, 500, 650, 800};
constexpr std::int64_t CoHourTenths[] = {0, 50, 100, 350, 600, 900, 1200, 1500};

std::span<const std::int64_t> breakpointsFor(Pollutant pollutant)
{
    switch (pollutant) {
    case Pollutant::PM2_5:
        return Pm2_5Day;
    case Pollutant::PM10:
        return Pm10Day;
    case Pollutant::O3:
        return O3Hour;
    case Pollutant::NO2:
        return No2Hour;
    case Pollutant::SO2:
        return So2Hour;
    case Pollutant::CO:
        return CoHourTenths;
    }
    return {};
}

// The decimal places a concentration keeps: one for CO (mg/m³), none for the others (µg/m³).
int placesOf(Pollutant pollutant)
{
    return pollutant == Pollutant::CO ? 1 : 0;
}

// Six places are far finer than any source gives (and than a mean of a few thousand of its
// figures can land beside a half), and far coarser than the binary error of such a figure.
constexpr int DecimalPlaces = 6;

// From 2^53 on every double is a whole number: nothing is left to round.
constexpr double WholeFrom = 9007199254740992.0;

// A non-negative finite concentration in whole units of `places` decimals, an exact half to the
// even unit, decided on its decimal figure to six places.
std::int64_t roundedUnits(double concentration, int places)
{
    std::int64_t scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    if (concentration >= WholeFrom)
        return std::int64_t(std::min(concentration, 9e17)) * scale;
    // At most 16 digits, the point and six places.
    char buffer[32];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, concentration, std::chars_format::fixed, DecimalPlaces);
    const std::string_view text(buffer, written.ptr);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = text.substr(point + 1);
    std::int64_t units = 0;
    for (const char digit : whole)
        units = units * 10 + (digit - '0');
    for (int i = 0; i < places; ++i)
        units = units * 10 + (fraction[size_t(i)] - '0');
    const std::string_view dropped = fraction.substr(size_t(places));
    const bool aboveHalf = dropped.front() > '5' ||
        (dropped.front() == '5' && dropped.find_first_not_of('0', 1) != std::string_view::npos);
    const bool half = dropped.front() == '5' && !aboveHalf;
    if (aboveHalf || (half && units % 2 == 1))
        ++units;
    return units;
}

bool isConcentration(double concentration)
{
    return std::isfinite(concentration) && concentration >= 0;
}

constexpr Pollutant AllPollutants[] = {
    Pollutant::PM2_5, Pollutant::PM10, Pollutant::O3, Pollutant::NO2, Pollutant::SO2, Pollutant::CO};

} // namespace

std::optional<double> rounded(Pollutant pollutant, double concentration)
{
    if (!isConcentration(concentration))
        return std::nullopt;
    const int places = placesOf(pollutant);
    const double units = double(roundedUnits(concentration, places));
    return places == 0 ? units : units / std::pow(10.0, places);
}

std::optional<int> iaqi(Pollutant pollutant, double concentration)
{
    if (!isConcentration(concentration))
        return std::nullopt;
    const std::int64_t c = roundedUnits(concentration, placesOf(pollutant));
    const std::span<const std::int64_t> breakpoints = breakpointsFor(pollutant);
    for (size_t hi = 1; hi < breakpoints.size(); ++hi) {
        if (c > breakpoints[hi])
            continue;
        const std::int64_t bpLo = breakpoints[hi - 1];
        const std::int64_t span = breakpoints[hi] - bpLo;
        const std::int64_t rise = IaqiSteps[hi] - IaqiSteps[hi - 1];
        // The interpolation in whole numbers, rounded up: exact, so that a whole result stays whole.
        const std::int64_t above = (rise * (c - bpLo) + span - 1) / span;
        return IaqiSteps[hi - 1] + int(above);
    }
    // Beyond the table: its last breakpoint's index.
    return IaqiSteps[breakpoints.size() - 1];
}

std::optional<double> valueOf(const Concentrations &concentrations, Pollutant pollutant)
{
    switch (pollutant) {
    case Pollutant::PM2_5:
        return concentrations.pm2_5;
    case Pollutant::PM10:
        return concentrations.pm10;
    case Pollutant::O3:
        return concentrations.o3;
    case Pollutant::NO2:
        return concentrations.no2;
    case Pollutant::SO2:
        return concentrations.so2;
    case Pollutant::CO:
        return concentrations.co;
    }
    return std::nullopt;
}

std::optional<Index> compute(const Concentrations &concentrations)
{
    Index index;
    for (const Pollutant pollutant : AllPollutants) {
        const std::optional<double> value = valueOf(concentrations, pollutant);
        const std::optional<int> sub = value ? iaqi(pollutant, *value) : std::nullopt;
        if (!sub)
            continue;
        index.iaqi.append({pollutant, *sub});
        index.aqi = std::max(index.aqi, *sub);
    }
    if (index.iaqi.isEmpty())
        return std::nullopt;
    // Below 51 the air is good and no pollutant is named.
    if (index.aqi > 50) {
        for (const PollutantIndex &sub : std::as_const(index.iaqi))
            if (sub.iaqi == index.aqi)
                index.primary.append(sub.pollutant);
    }
    return index;
}

QString name(Pollutant pollutant)
{
    switch (pollutant) {
    case Pollutant::PM2_5:
        return u"PM2.5"_s;
    case Pollutant::PM10:
        return u"PM10"_s;
    case Pollutant::O3:
        return u"O3"_s;
    case Pollutant::NO2:
        return u"NO2"_s;
    case Pollutant::SO2:
        return u"SO2"_s;
    case Pollutant::CO:
        return u"CO"_s;
    }
    return {};
}

QString unit(Pollutant pollutant)
{
    return pollutant == Pollutant::CO ? u"mg/m³"_s : u"µg/m³"_s;
}

} // namespace ChinaAqi
