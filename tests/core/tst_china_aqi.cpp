// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "AirQualityLevel.h"
#include "ChinaAqi.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using ChinaAqi::Pollutant;

// Checks the Chinese air quality index from a single concentration up to the level shown for it.
// One table covers a pollutant's own index (IAQI) at and between the breakpoints, another the
// rounding that comes before it, and a third the index of several pollutants together with the
// names of those that lead. The last test follows one value through to its grade and name. In the
// tables -1 or NaN stands for "no result", which the code under test gives as an empty optional.
Q_DECLARE_METATYPE(ChinaAqi::Concentrations)

class TestChinaAqi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iaqi_data();
    void iaqi();
    void rounded_data();
    void rounded();
    void index_data();
    void index();
    void levelOfTheCheck();
};

void TestChinaAqi::iaqi_data()
{
    QTest::addColumn<Pollutant>("pollutant");
    QTest::addColumn<double>("concentration");
    QTest::addColumn<int>("expected");

    // Table 3 of the standard, as the real-time platform uses it: each breakpoint gives its IAQI,
    // and a point inside each segment the IAQI reckoned by hand (exact fractions, rounded up).
    const int steps[] = {0, 50, 100, 150, 200, 300, 400, 500};
    const struct
    {
        Pollutant pollutant;
        // Entry i has the IAQI steps[i]. A shorter list, as for SO2, simply stops at a lower step:
        // five breakpoints end at 200.
        QList<double> breakpoints;
        // The sums are linear within a segment: PM2.5 of 46 lies 11 above 35 in a segment 25 wide,
        // so 50 + 11 × 50 / 25 = 72.
        QList<std::pair<double, int>> inside; // one point in each segment, and its IAQI
    } tables[] = {
        {Pollutant::PM2_5, {0, 35, 60, 115, 150, 250, 350, 500}, // 24 h
            {{15, 22}, {46, 72}, {83, 121}, {130, 172}, {191, 241}, {291, 341}, {411, 441}}},
        {Pollutant::PM10, {0, 50, 120, 250, 350, 420, 500, 600}, // 24 h
            {{21, 21}, {79, 71}, {173, 121}, {291, 171}, {379, 242}, {453, 342}, {541, 441}}},
        {Pollutant::O3, {0, 160, 200, 300, 400, 800, 1000, 1200}, // 1 h
            {{65, 21}, {177, 72}, {241, 121}, {341, 171}, {561, 241}, {881, 341}, {1081, 441}}},
        {Pollutant::NO2, {0, 100, 200, 700, 1200, 2340, 3090, 3840}, // 1 h
            {{41, 21}, {141, 71}, {401, 121}, {901, 171}, {1657, 241}, {2641, 341}, {3391, 441}}},
        {Pollutant::SO2, {0, 150, 500, 650, 800}, // 1 h, up to 800
            {{61, 21}, {291, 71}, {561, 121}, {711, 171}}},
        {Pollutant::CO, {0, 5, 10, 35, 60, 90, 120, 150}, // 1 h, mg/m³
            {{2.1, 21}, {7.1, 71}, {20.1, 121}, {45.1, 171}, {72.1, 241}, {102.1, 341}, {132.1, 441}}},
    };
    for (const auto &table : tables) {
        // There is one segment fewer than there are breakpoints; this must hold before inside[i -
        // 1] is read below.
        QCOMPARE(table.inside.size(), table.breakpoints.size() - 1);
        const QString name = ChinaAqi::name(table.pollutant);
        for (qsizetype i = 0; i < table.breakpoints.size(); ++i) {
            const double bp = table.breakpoints[i];
            QTest::addRow("%s at %g", qPrintable(name), bp) << table.pollutant << bp << steps[i];
            // Nothing lies below the first breakpoint, so it has no segment to take a point from.
            if (i == 0)
                continue;
            // The point between breakpoints i - 1 and i.
            const auto [inside, expected] = table.inside[i - 1];
            QTest::addRow("%s at %g", qPrintable(name), inside) << table.pollutant << inside << expected;
        }
    }

    // The worked values of the standard's 2026 table.
    QTest::newRow("worked: PM2.5 36") << Pollutant::PM2_5 << 36.0 << 52;
    QTest::newRow("worked: PM2.5 37") << Pollutant::PM2_5 << 37.0 << 54;
    QTest::newRow("worked: PM2.5 45") << Pollutant::PM2_5 << 45.0 << 70;
    // 100 + 15 × 50 / 55 is 113.6, rounded up to 114.
    QTest::newRow("worked: PM2.5 75") << Pollutant::PM2_5 << 75.0 << 114;
    QTest::newRow("worked: PM2.5 34.6") << Pollutant::PM2_5 << 34.6 << 50;
    QTest::newRow("worked: PM2.5 35.4") << Pollutant::PM2_5 << 35.4 << 50;
    // Rounded to 36 first, so the result is 52; sums on 35.6 itself would give 51.2.
    QTest::newRow("worked: PM2.5 35.6") << Pollutant::PM2_5 << 35.6 << 52;
    QTest::newRow("worked: PM2.5 36.5") << Pollutant::PM2_5 << 36.5 << 52;
    QTest::newRow("worked: PM2.5 37.5") << Pollutant::PM2_5 << 37.5 << 56;
    QTest::newRow("worked: PM10 60") << Pollutant::PM10 << 60.0 << 58;
    // 100 + 30 × 50 / 130 is 111.5, rounded up to 112.
    QTest::newRow("worked: PM10 150") << Pollutant::PM10 << 150.0 << 112;
    QTest::newRow("worked: CO 5.1") << Pollutant::CO << 5.1 << 51;

    // Each concentration is rounded before the sums; an exact half goes to the even figure.
    QTest::newRow("PM2.5 62.5 is 62") << Pollutant::PM2_5 << 62.5 << 102;
    // 64 gives 100 + 4 × 50 / 55 = 103.6, so 104; rounding down to 63 would give 103.
    QTest::newRow("PM2.5 63.5 is 64") << Pollutant::PM2_5 << 63.5 << 104;
    QTest::newRow("PM2.5 34.5 is 34") << Pollutant::PM2_5 << 34.5 << 49;
    QTest::newRow("PM2.5 35.5 is 36") << Pollutant::PM2_5 << 35.5 << 52;
    // No longer an exact half, so the even rule does not apply and it goes to the nearest figure,
    // 63.
    QTest::newRow("PM2.5 62.51 is 63") << Pollutant::PM2_5 << 62.51 << 103;
    QTest::newRow("PM2.5 62.4999 is 62") << Pollutant::PM2_5 << 62.4999 << 102;
    QTest::newRow("PM2.5 4.9 is 5") << Pollutant::PM2_5 << 4.9 << 8;
    // The two roundings differ: the concentration goes to the nearest, 352, and then 200 + 2 × 100
    // / 70 = 202.9 goes up to 203.
    QTest::newRow("PM10 352.1 is 352") << Pollutant::PM10 << 352.1 << 203;
    QTest::newRow("O3 160.8 is 161") << Pollutant::O3 << 160.8 << 52;
    QTest::newRow("NO2 0.1 is 0") << Pollutant::NO2 << 0.1 << 0;
    // Zero is the even neighbour of this half, so a small but real concentration can have an index
    // of 0.
    QTest::newRow("NO2 0.5 is 0") << Pollutant::NO2 << 0.5 << 0;
    QTest::newRow("NO2 0.6 is 1") << Pollutant::NO2 << 0.6 << 1;
    // CO to a tenth, decided on the decimal figure: the double nearest 2.05 is a hair below it,
    // that nearest 2.15 a hair below too, and both are halves.
    QTest::newRow("CO 2.05 is 2.0") << Pollutant::CO << 2.05 << 20;
    // In tenths this is 21.5, between 21 and 22; the even one is 22, so 2.2.
    QTest::newRow("CO 2.15 is 2.2") << Pollutant::CO << 2.15 << 22;
    // 2.25 is exact in binary, so this half needs no allowance for the double's error.
    QTest::newRow("CO 2.25 is 2.2") << Pollutant::CO << 2.25 << 22;
    QTest::newRow("CO 2.35 is 2.4") << Pollutant::CO << 2.35 << 24;
    QTest::newRow("CO 5.05 is 5.0") << Pollutant::CO << 5.05 << 50;
    QTest::newRow("CO 4.95 is 5.0") << Pollutant::CO << 4.95 << 50;
    // As the weather service gives CO: µg/m³, divided by a thousand.
    QTest::newRow("CO 2050 µg/m³ is 2.0") << Pollutant::CO << 2050 / 1000.0 << 20;
    // The division must lead to the same decimal half as 2.15 written directly.
    QTest::newRow("CO 2150 µg/m³ is 2.2") << Pollutant::CO << 2150 / 1000.0 << 22;

    // Rounded up, never to the nearest; a whole result in exact sums stays whole, where doubles
    // land a hair above it (61.2 − 60 is 1.2000000000000028).
    QTest::newRow("the check: PM2.5 at 50") << Pollutant::PM2_5 << 50.0 << 80;
    QTest::newRow("just above a breakpoint") << Pollutant::PM10 << 51.0 << 51; // 50.71
    QTest::newRow("CO at 1.1 is 11") << Pollutant::CO << 1.1 << 11;
    // 200 + 1.2 × 100 / 30 is exactly 204; the hair above it in doubles would be rounded up to
    // 205.
    QTest::newRow("CO at 61.2 is 204") << Pollutant::CO << 61.2 << 204;
    // 100 + 10 × 50 / 500 is exactly 101 and must not become 102.
    QTest::newRow("NO2 at 210 is 101") << Pollutant::NO2 << 210.0 << 101;

    // Above 800 µg/m³ the hour's SO2 is 200, however high.
    QTest::newRow("SO2 800.4 is 800") << Pollutant::SO2 << 800.4 << 200;
    // The first whole figure beyond the last SO2 breakpoint; from here on the index stays at 200
    // and does not go missing.
    QTest::newRow("SO2 above 800") << Pollutant::SO2 << 801.0 << 200;
    QTest::newRow("SO2 at 900") << Pollutant::SO2 << 900.0 << 200;
    QTest::newRow("SO2 at 1200") << Pollutant::SO2 << 1200.0 << 200;
    QTest::newRow("SO2 at 1600") << Pollutant::SO2 << 1600.0 << 200;
    QTest::newRow("SO2 at 2100") << Pollutant::SO2 << 2100.0 << 200;
    QTest::newRow("SO2 at 2620") << Pollutant::SO2 << 2620.0 << 200;
    QTest::newRow("SO2 beyond the scale") << Pollutant::SO2 << 5000.0 << 200;
    // Far too large for any integer type, so the limit has to take effect before a conversion to
    // one.
    QTest::newRow("SO2 far beyond") << Pollutant::SO2 << 1e300 << 200;

    QTest::newRow("PM2.5 500.4 is 500") << Pollutant::PM2_5 << 500.4 << 500;
    // Past the last breakpoint the index stops at 500 instead of following the last slope.
    QTest::newRow("PM2.5 beyond the scale") << Pollutant::PM2_5 << 800.0 << 500;
    QTest::newRow("CO beyond the scale") << Pollutant::CO << 1e300 << 500;
    // Negative zero compares equal to zero, so it must not be turned away with the negative
    // values.
    QTest::newRow("negative zero is zero") << Pollutant::CO << -0.0 << 0;
    QTest::newRow("negative") << Pollutant::PM10 << -1.0 << -1;
    QTest::newRow("not a number") << Pollutant::O3 << std::numeric_limits<double>::quiet_NaN() << -1;
    // Infinity is no measurement and gives no index, unlike 1e300, which is finite and is held at
    // the top of the scale.
    QTest::newRow("infinite") << Pollutant::NO2 << std::numeric_limits<double>::infinity() << -1;
}

void TestChinaAqi::iaqi()
{
    QFETCH(Pollutant, pollutant);
    QFETCH(double, concentration);
    QFETCH(int, expected);
    // No index is below zero, so -1 can stand for the empty optional without being mistaken for a
    // result.
    QCOMPARE(ChinaAqi::iaqi(pollutant, concentration).value_or(-1), expected);
}

void TestChinaAqi::rounded_data()
{
    QTest::addColumn<Pollutant>("pollutant");
    QTest::addColumn<double>("concentration");
    QTest::addColumn<double>("expected"); // NaN: none

    QTest::newRow("62.5") << Pollutant::PM2_5 << 62.5 << 62.0;
    QTest::newRow("63.5") << Pollutant::PM10 << 63.5 << 64.0;
    QTest::newRow("a hair above a half") << Pollutant::O3 << 62.500001 << 63.0;
    // Within half a millionth a figure is the half its source wrote, whatever its double's hair.
    QTest::newRow("a binary hair below a half") << Pollutant::PM10 << 63.4999999 << 64.0;
    // A thousandth below the half is more than the allowance of half a millionth, so this is truly
    // below it and goes down.
    QTest::newRow("below a half") << Pollutant::PM10 << 63.499 << 63.0;
    QTest::newRow("CO 2.05") << Pollutant::CO << 2.05 << 2.0;
    QTest::newRow("CO 2.15") << Pollutant::CO << 2.15 << 2.2;
    // Half a tenth, whose even neighbour is 0.
    QTest::newRow("CO 0.05") << Pollutant::CO << 0.05 << 0.0;
    // 99.6 tenths become 100, so the rounding carries into the next whole figure.
    QTest::newRow("CO 9.96") << Pollutant::CO << 9.96 << 10.0;
    // A figure this large has no fraction left, and it must come back unchanged without
    // overflowing on the way.
    QTest::newRow("whole already") << Pollutant::SO2 << 1e300 << 1e300;
    // The sign is checked before rounding; otherwise -0.4 would become zero and pass as a value.
    QTest::newRow("negative") << Pollutant::NO2 << -0.4 << std::numeric_limits<double>::quiet_NaN();
}

void TestChinaAqi::rounded()
{
    QFETCH(Pollutant, pollutant);
    QFETCH(double, concentration);
    QFETCH(double, expected);
    const std::optional<double> rounded = ChinaAqi::rounded(pollutant, concentration);
    // NaN in the table means that no value is expected. isnan() is needed because NaN is not equal
    // even to itself.
    QCOMPARE(rounded.has_value(), !std::isnan(expected));
    if (rounded)
        QCOMPARE(*rounded, expected);
}

// Fields left out of the initialiser are not given, which differs from zero. "primary" names the
// pollutants that lead, "present" those that have an IAQI at all.
void TestChinaAqi::index_data()
{
    QTest::addColumn<ChinaAqi::Concentrations>("concentrations");
    QTest::addColumn<int>("aqi"); // -1: no index
    QTest::addColumn<QStringList>("primary");
    QTest::addColumn<QStringList>("present");

    // The lists are compared in order, so the names follow this fixed order of pollutants and not
    // the size of their indices.
    const QStringList all{u"PM2.5"_s, u"PM10"_s, u"O3"_s, u"NO2"_s, u"SO2"_s, u"CO"_s};
    QTest::newRow("nothing given") << ChinaAqi::Concentrations{} << -1 << QStringList() << QStringList();
    QTest::newRow("the check: PM2.5 50 alone")
        << ChinaAqi::Concentrations{.pm2_5 = 50} << 80 << QStringList{u"PM2.5"_s} << QStringList{u"PM2.5"_s};
    // A day in a city: the largest IAQI is the AQI, whichever pollutant gives it.
    QTest::newRow("ozone leads")
        << ChinaAqi::Concentrations{.pm2_5 = 20, .pm10 = 40, .o3 = 250, .no2 = 30, .so2 = 8, .co = 0.5} << 125
        << QStringList{u"O3"_s} << all;
    // 20 mg/m³ gives 100 + 10 × 50 / 25 = 120, while PM2.5 of 10 gives only 15. Read as µg/m³, CO
    // would be near zero and PM2.5 would lead.
    QTest::newRow("CO leads, in mg/m³") << ChinaAqi::Concentrations{.pm2_5 = 10, .co = 20} << 120
                                        << QStringList{u"CO"_s} << QStringList{u"PM2.5"_s, u"CO"_s};
    // Two pollutants at the same IAQI are both primary.
    QTest::newRow("two primary") << ChinaAqi::Concentrations{.pm2_5 = 60, .pm10 = 120, .no2 = 40} << 100
                                 << QStringList{u"PM2.5"_s, u"PM10"_s}
                                 << QStringList{u"PM2.5"_s, u"PM10"_s, u"NO2"_s};
    // At 50 and below no pollutant is named.
    QTest::newRow("good air names none") << ChinaAqi::Concentrations{.pm2_5 = 35, .pm10 = 20} << 50
                                         << QStringList() << QStringList{u"PM2.5"_s, u"PM10"_s};
    // 35.6 is rounded to 36 and gives 52, just past the limit of 50 above which a pollutant is
    // named.
    QTest::newRow("just above good names one")
        << ChinaAqi::Concentrations{.pm2_5 = 35.6, .pm10 = 20} << 52 << QStringList{u"PM2.5"_s}
        << QStringList{u"PM2.5"_s, u"PM10"_s};
    // A measured zero gives an index of 0 and is listed as present, whereas a missing value gives
    // no entry.
    QTest::newRow("zero is a value") << ChinaAqi::Concentrations{.so2 = 0} << 0 << QStringList()
                                     << QStringList{u"SO2"_s};
    // A value the model cannot give counts as none.
    QTest::newRow("negative counts as none") << ChinaAqi::Concentrations{.pm2_5 = -5, .pm10 = 100} << 86
                                             << QStringList{u"PM10"_s} << QStringList{u"PM10"_s};
    // With its only value discarded there is nothing to take a maximum of, so there is no index,
    // rather than an index of 0.
    QTest::newRow("only a negative") << ChinaAqi::Concentrations{.pm2_5 = -5} << -1 << QStringList()
                                     << QStringList();
    // SO2 over 800 µg/m³ in an hour is 200, and leads.
    QTest::newRow("worked: SO2 900 with PM2.5 10")
        << ChinaAqi::Concentrations{.pm2_5 = 10, .so2 = 900} << 200 << QStringList{u"SO2"_s}
        << QStringList{u"PM2.5"_s, u"SO2"_s};
    // Both are held at 500, so they tie and both are primary, however far each lies beyond the
    // scale.
    QTest::newRow("beyond the scale")
        << ChinaAqi::Concentrations{.pm2_5 = 900, .pm10 = 900} << 500 << QStringList{u"PM2.5"_s, u"PM10"_s}
        << QStringList{u"PM2.5"_s, u"PM10"_s};
}

// Beside the expected figures this checks that the result agrees with itself: each entry must
// match iaqi() for the same concentration, and the largest entry must be the AQI.
void TestChinaAqi::index()
{
    QFETCH(ChinaAqi::Concentrations, concentrations);
    QFETCH(int, aqi);
    QFETCH(QStringList, primary);
    QFETCH(QStringList, present);

    const std::optional<ChinaAqi::Index> index = ChinaAqi::compute(concentrations);
    QCOMPARE(index.has_value(), aqi >= 0);
    // Rows without an index end here; there is no result to read the lists from.
    if (!index)
        return;
    QCOMPARE(index->aqi, aqi);
    QStringList names;
    for (const Pollutant pollutant : index->primary)
        names.append(ChinaAqi::name(pollutant));
    QCOMPARE(names, primary);
    QStringList withIaqi;
    // Zero is a valid start because no IAQI is negative, and it is the right maximum when the only
    // index is 0.
    int largest = 0;
    for (const ChinaAqi::PollutantIndex &sub : index->iaqi) {
        withIaqi.append(ChinaAqi::name(sub.pollutant));
        // valueOf() gives an optional, and reading it directly relies on the list holding only
        // pollutants that have a value.
        QCOMPARE(sub.iaqi, ChinaAqi::iaqi(sub.pollutant, *ChinaAqi::valueOf(concentrations, sub.pollutant)));
        largest = std::max(largest, sub.iaqi);
    }
    QCOMPARE(withIaqi, present);
    QCOMPARE(largest, aqi);
}

// Joins the two modules: 50 gives 50 + 15 × 50 / 25 = 80, and forIndex() must place 80 in the
// second grade. The result of compute() can be read directly because a concentration is given.
void TestChinaAqi::levelOfTheCheck()
{
    // PM2.5 of 50 µg/m³ is 良 in China, where the US scale makes it unhealthy for sensitive groups.
    const AirQualityLevel::Level &level = AirQualityLevel::forIndex(ChinaAqi::compute({.pm2_5 = 50})->aqi);
    QCOMPARE(level.grade, 2);
    QCOMPARE(level.name, u"良");
}

// The tests only calculate, so they run without an application object.
QTEST_APPLESS_MAIN(TestChinaAqi)
#include "tst_china_aqi.moc"
