// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ChinaAqi.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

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

// The units a concentration is rounded to in each of its own: a whole µg/m³, or a tenth of a
// mg/m³ for CO.
double unitsPerConcentration(Pollutant pollutant)
{
    return pollutant == Pollutant::CO ? 10 : 1;
}

// A figure within half a millionth (of a µg/m³ or mg/m³) of a half is that half: the decimal
// figure a source gives, not its binary double, decides. Half a millionth is far finer than any
// source's figures (and than a mean of a few thousand of them can land beside a half), and far
// coarser than the binary error of such a figure.
constexpr double HalfSlack = 5e-7;

// From 2^53 on every double is a whole number: nothing is left to round.
constexpr double WholeFrom = 9007199254740992.0;

// Far beyond every table a concentration is held here, which still compares as beyond them.
constexpr double HeldAt = 1e18;

// A non-negative finite concentration in whole units (rounded), an exact half to the even one.
std::int64_t roundedUnits(double concentration, double unitsPer)
{
    const double units = concentration * unitsPer;
    if (!(units < HeldAt))
        return std::int64_t(HeldAt);
    const double whole = std::floor(units);
    const double fraction = units - whole; // exact
    const double slack = HalfSlack * unitsPer;
    auto rounded = std::int64_t(whole);
    if (fraction > 0.5 + slack || (fraction >= 0.5 - slack && rounded % 2 == 1))
        ++rounded;
    return rounded;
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
    if (concentration >= WholeFrom)
        return concentration;
    const double unitsPer = unitsPerConcentration(pollutant);
    return double(roundedUnits(concentration, unitsPer)) / unitsPer;
}

std::optional<int> iaqi(Pollutant pollutant, double concentration)
{
    if (!isConcentration(concentration))
        return std::nullopt;
    const std::int64_t c = roundedUnits(concentration, unitsPerConcentration(pollutant));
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
