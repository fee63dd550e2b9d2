// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QString>

#include <optional>

// China's air quality index (HJ 633-2026) from pollutant concentrations, as the national real-time
// platform reckons an hour: PM2.5 and PM10 against their 24-hour breakpoints (the standard has no
// 1-hour ones for them), O3, NO2, SO2 and CO against their 1-hour tables; SO2 above 800 µg/m³ is
// 200, as the standard says. Each concentration is rounded as GB/T 8170 says before the sums.
namespace ChinaAqi {

enum class Pollutant { PM2_5, PM10, O3, NO2, SO2, CO };

// One hour's concentrations; a pollutant without a value is left out of the index. Negative and
// non-finite values count as none.
struct Concentrations
{
    std::optional<double> pm2_5{}, pm10{}, o3{}, no2{}, so2{}; // µg/m³
    std::optional<double> co{}; // mg/m³
};

struct PollutantIndex
{
    Pollutant pollutant;
    int iaqi; // 0 to 500
};

struct Index
{
    int aqi = 0; // 0 to 500: the largest IAQI
    // The pollutants whose IAQI is the AQI, when the AQI is above 50; empty otherwise.
    QList<Pollutant> primary;
    // The IAQI of each pollutant that had a value, in the order of Pollutant.
    QList<PollutantIndex> iaqi;
};

// The individual index of one pollutant (concentration in the unit of Concentrations): of the
// concentration rounded as rounded() does, interpolated exactly and rounded up; beyond the last
// breakpoint the last breakpoint's index (500, or 200 for SO2). None for a negative or non-finite
// concentration.
std::optional<int> iaqi(Pollutant pollutant, double concentration);

// The concentration as the sums take it (GB/T 8170): to a whole µg/m³, CO to 0.1 mg/m³, an exact
// half to the even digit. A half is decided on the decimal figure, to half a millionth, not on the
// binary double: 2.05 mg/m³ of CO is 2.0, though the double nearest 2.05 is a hair below it. None
// for a negative or non-finite concentration.
std::optional<double> rounded(Pollutant pollutant, double concentration);

// The index of an hour; none when no pollutant has a value.
std::optional<Index> compute(const Concentrations &concentrations);

// The pollutant's name as the line and the JSON give it: "PM2.5", "PM10", "O3", "NO2", "SO2", "CO".
QString name(Pollutant pollutant);

// The unit of the pollutant's concentration: "µg/m³", or "mg/m³" for CO.
QString unit(Pollutant pollutant);

// The pollutant's concentration in `concentrations`, if it has one.
std::optional<double> valueOf(const Concentrations &concentrations, Pollutant pollutant);

} // namespace ChinaAqi
