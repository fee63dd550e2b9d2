// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ChinaAqi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

using namespace Qt::StringLiterals;

namespace ChinaAqi {

namespace {

// The IAQI at each breakpoint of Table 1.
constexpr std::array<int, 8> IaqiSteps = {0, 50, 100, 150, 200, 300, 400, 500};

// Breakpoints of Table 1, at the IAQI steps above; a table may stop before 500.
constexpr double Pm2_5Day[] = {0, 35, 75, 115, 150, 250, 350, 500};
constexpr double Pm10Day[] = {0, 50, 150, 250, 350, 420, 500, 600};
constexpr double O3Hour[] = {0, 160, 200, 300, 400, 800, 1000, 1200};
constexpr double No2Hour[] = {0, 100, 200, 700, 1200, 2340, 3090, 3840};
constexpr double So2Hour[] = {0, 150, 500, 650, 800};
constexpr double So2Day[] = {0, 50, 150, 475, 800, 1600, 2100, 2620};
constexpr double CoHour[] = {0, 5, 10, 35, 60, 90, 120, 150};

// The 1-hour SO2 table ends at 800 µg/m³; above it the standard reckons SO2 by its 24-hour table.
constexpr double So2HourEnd = 800;

// A concentration given to a tenth can land a hair above a whole IAQI in binary arithmetic; such a
// hair must not round up to the next whole number.
constexpr double RoundingSlack = 1e-9;

std::span<const double> breakpointsFor(Pollutant pollutant, double concentration)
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
        return concentration > So2HourEnd ? std::span<const double>(So2Day) : So2Hour;
    case Pollutant::CO:
        return CoHour;
    }
    return {};
}

std::optional<double> Concentrations::*memberOf(Pollutant pollutant)
{
    switch (pollutant) {
    case Pollutant::PM2_5:
        return &Concentrations::pm2_5;
    case Pollutant::PM10:
        return &Concentrations::pm10;
    case Pollutant::O3:
        return &Concentrations::o3;
    case Pollutant::NO2:
        return &Concentrations::no2;
    case Pollutant::SO2:
        return &Concentrations::so2;
    case Pollutant::CO:
        break;
    }
    return &Concentrations::co;
}

} // namespace

std::optional<int> iaqi(Pollutant pollutant, double concentration)
{
    if (!std::isfinite(concentration) || concentration < 0)
        return std::nullopt;
    const std::span<const double> breakpoints = breakpointsFor(pollutant, concentration);
    for (size_t hi = 1; hi < breakpoints.size(); ++hi) {
        if (concentration > breakpoints[hi])
            continue;
        const double bpLo = breakpoints[hi - 1];
        const double bpHi = breakpoints[hi];
        const int iaqiLo = IaqiSteps[hi - 1];
        const int iaqiHi = IaqiSteps[hi];
        // Multiplied before dividing, so that a whole result comes out whole.
        const double exact = (iaqiHi - iaqiLo) * (concentration - bpLo) / (bpHi - bpLo) + iaqiLo;
        return int(std::ceil(exact - RoundingSlack));
    }
    // Beyond the last breakpoint: the top of the scale.
    return IaqiSteps.back();
}

std::optional<double> valueOf(const Concentrations &concentrations, Pollutant pollutant)
{
    return concentrations.*memberOf(pollutant);
}

std::optional<double> &valueOf(Concentrations &concentrations, Pollutant pollutant)
{
    return concentrations.*memberOf(pollutant);
}

bool hasAnyValue(const Concentrations &concentrations)
{
    return std::any_of(std::begin(AllPollutants), std::end(AllPollutants),
        [&](Pollutant pollutant) { return valueOf(concentrations, pollutant).has_value(); });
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
